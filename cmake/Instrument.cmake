# Instrumented builds, each in a build folder of its own (the Makefile's test-sanitize and
# fuzz targets set them up); the default build has neither.
#   QX_SANITIZE: AddressSanitizer and UndefinedBehaviorSanitizer over everything, stopping at
#                the first undefined behaviour.
#   QX_FUZZ:     libFuzzer targets (clang only): every library gets coverage counters and
#                the same sanitizers, and fuzz/ builds real fuzzers instead of corpus runners.
option(QX_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(QX_FUZZ "Build the libFuzzer targets of fuzz/ (needs clang)" OFF)

if(QX_SANITIZE OR QX_FUZZ)
  set(QX_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_compile_options(${QX_SANITIZER_FLAGS})
  add_link_options(-fsanitize=address,undefined)
endif()
if(QX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "QX_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
