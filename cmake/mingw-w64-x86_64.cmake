# Cross build of the Windows edition with Debian's MinGW-w64 compilers (the
# posix thread model, so that std::thread and std::mutex work).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Windows 10 API level; Unicode Win32 throughout.
add_compile_definitions(_WIN32_WINNT=0x0A00 WINVER=0x0A00 UNICODE _UNICODE NOMINMAX)

# Small and self-contained: every program links the C and C++ runtimes and
# winpthreads statically, so nothing but Windows' own DLLs is needed.
set(CMAKE_C_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_CXX_FLAGS_INIT "-ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++ -Wl,--gc-sections")

# GNU ld keeps every function of each archive member it pulls in (its script
# keeps all unwind tables, and they point at every function), so one use of
# std::filesystem brings the whole of the C++ library's locale code. LLVM's
# linker drops the unwind tables of unused functions along with them: about
# 350 KB less. This compiler always runs the linker it was built with, so a
# driver file of its own names LLVM's.
find_program(LUMIVALE_LLD ld.lld)
if(LUMIVALE_LLD)
  # The same 2 MB stack per thread as GNU ld gives (LLVM's linker gives 1 MB).
  add_link_options(-specs=${CMAKE_CURRENT_LIST_DIR}/mingw-lld-driver.txt -Wl,--stack,2097152)
endif()

# Test programs cannot run on the build machine: list the tests when CTest
# runs (under Wine), not after each build.
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
