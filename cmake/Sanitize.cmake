# AddressSanitizer + UndefinedBehaviorSanitizer build (scripts/sanitize): every
# library, test and tool gets the instrumentation, like the fuzz build's libraries
# get AddressSanitizer. Undefined behaviour stops the test at the first report
# instead of printing and running on, so ctest sees it as a failure.
if(SKYLANCE_SANITIZE)
  if(SKYLANCE_FUZZ)
    message(FATAL_ERROR "SKYLANCE_SANITIZE and SKYLANCE_FUZZ are separate builds")
  endif()
  set(SKYLANCE_SANITIZE_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${SKYLANCE_SANITIZE_FLAGS})
  add_link_options(${SKYLANCE_SANITIZE_FLAGS})
  # GCC 12's ASan instrumentation makes -Wmaybe-uninitialized fire inside
  # libstdc++'s std::regex (std::function members of its state machine) at -O1.
  # The release build keeps the warning as an error, so only this build drops it.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
endif()
