// Code page 437: glyphs and conversions between the program's bytes and UTF-8.
#pragma once

#include <string>
#include <string_view>

namespace lv::text {

// The Unicode glyph a code page 437 byte shows on a PC screen.
char32_t Cp437Glyph(unsigned char c);
std::string GlyphUtf8(unsigned char c);

// Console output: printable bytes as their glyphs. Controls stay controls unless
// controlsAsGlyphs is set (the screen shows every byte as a glyph).
std::string Cp437ToUtf8(std::string_view s, bool controlsAsGlyphs = false);

// Text for a terminal or a console line, where a data byte must never act as a
// control: every control (0x01-0x1F, 0x7F) as the glyph the full screen shows for
// it, except the line end "\n" when keepLineEnds is set. VisibleCp437 takes code
// page 437 text, VisibleUtf8 text that is already UTF-8 (paths, composed messages).
std::string VisibleCp437(std::string_view s, bool keepLineEnds = false);
std::string VisibleUtf8(std::string_view s, bool keepLineEnds = false);

// Command-line text: characters the code page lacks (or broken UTF-8) become "?".
std::string Utf8ToCp437(std::string_view s);

// The code page 437 byte (128-255) that shows this character; -1 when the upper half of the
// code page lacks it.
int Cp437UpperOf(char32_t c);

}  // namespace lv::text
