# Adds bench/ to a build without changing the top-level CMakeLists.txt: given as
# CMAKE_PROJECT_INCLUDE, it runs right after project(); the libraries the
# benchmarks link are defined later, which CMake resolves when it generates.
if(NOT TARGET lorvet_load_bench AND CMAKE_CURRENT_SOURCE_DIR STREQUAL CMAKE_SOURCE_DIR)
  add_subdirectory(${CMAKE_CURRENT_LIST_DIR} ${CMAKE_BINARY_DIR}/bench)
endif()
