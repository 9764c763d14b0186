# Cross-compiles Folianto for 64-bit Windows with Debian's MinGW-w64
# (package g++-mingw-w64-x86-64-posix). The "-posix" compilers use the POSIX
# thread model, the one whose C++ library has std::thread and std::mutex.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(folianto_mingw_triplet x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${folianto_mingw_triplet}-gcc-posix)
set(CMAKE_CXX_COMPILER ${folianto_mingw_triplet}-g++-posix)
set(CMAKE_RC_COMPILER ${folianto_mingw_triplet}-windres)

# Libraries and headers come from the MinGW-w64 tree only; programs run
# during the build (ninja, bash, wine) from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${folianto_mingw_triplet})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
