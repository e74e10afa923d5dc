// Child programs: started directly by path with an environment, in a clean signal state and
// without any of our descriptors, and waited for.
#pragma once

#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace lv::platform {

// How a child is set up besides its program, arguments and environment.
struct SpawnOptions {
  int stdinFd = -1;          // becomes the child's standard input; -1: ours
  bool quietOutput = false;  // standard output and errors to /dev/null
  bool ownProcessGroup = false;
};

// Starts path (no search, no word splitting) with argv and env. Every signal has its
// default handling and the signal mask is empty in the child; only descriptors 0-2 reach
// it. Returns 0 and the child's id, or the errno of the start (the exec's included).
int SpawnProgram(const std::string& path, const std::vector<std::string>& argv,
                 const std::vector<std::string>& env, const SpawnOptions& options, pid_t& pid);

// What became of a child that was waited for.
struct ChildEnd {
  bool exited = false;  // ended by exit: exitCode holds its status
  int exitCode = 0;
  int signal = 0;  // ended by this signal
  bool Success() const { return exited && exitCode == 0; }
};
ChildEnd DecodeWaitStatus(int status);

// Non-blocking look: true (and how it ended) once the child has ended.
bool ChildHasEnded(pid_t pid, ChildEnd& end);
// Kills the child's process group (or the child alone) and collects it.
void KillChild(pid_t pid, bool processGroup);

// Our environment with name set to value (an earlier setting of it replaced).
std::vector<std::string> EnvironmentWith(const std::string& name, const std::string& value);
int ProcessId();

// Runs an interactive program on our terminal and waits for it, ignoring the interrupt
// and quit signals meanwhile; a child that stops is continued. Afterwards our process
// group has the terminal's foreground again. Returns the start error (0 when the program
// ran, whatever its exit status).
int RunInteractive(const std::string& path, const std::vector<std::string>& env);

// Replaces this process with the program name that stands beside this program's
// own executable, else with the one in fallbackDir (when not empty), passing argv
// on as given (argv[0] included, nullptr-terminated). Returns only when neither
// could be started: the errno of the last try.
int ExecBeside(const std::string& name, const std::string& fallbackDir, char* const* argv);

// The error code of the program-execution service for a start error: 2 not found (also
// no permission, not a directory, loop, name too long), 8 no memory or process slot, 10
// argument list or environment too long, 11 not an executable format, 5 anything else.
int ExecErrorCode(int err);

}  // namespace lv::platform

namespace lv::platform {

// Gives the pages of memory that are free again (the load's and the update's
// working space) back to the system, so that a long run keeps only what it holds.
void ReturnFreeMemory();
// Makes the pages of a newly taken block resident in one request instead of one
// fault each as they are first written (a large list fills them at once anyway).
void TouchNewMemory(void* block, std::size_t bytes);

// For work that frees many small blocks between kilobyte-sized ones (libical's
// components and the buffers it serialises them into): small freed blocks are
// merged at once instead of being kept apart and swept up at each larger request.
void MergeFreedBlocksAtOnce();

// Two halves of one piece of work at once, where the machine has a second
// processor: other runs in a copy of this process (it may read anything, and what
// it changes stays in the copy) and hands back its text through an unnamed file in
// memory, while this process runs own. True with other's text when the copy ran
// it whole; false when there was no second processor, the copy could not be made
// or did not finish (the caller then runs other itself).
bool RunBesideInCopy(const std::function<std::string()>& other, const std::function<void()>& own,
                     std::string& otherText);

}  // namespace lv::platform
