# A program that loads the audio modules. With static libraries a module
# takes the core's classes from the program that loads it, so the program
# exports those (and only those); with shared libraries both link the core's
# library.
function(orvane_module_host target)
  if(NOT ORVANE_SHARED_LIBS)
    target_link_options(${target} PRIVATE "LINKER:--dynamic-list=${PROJECT_SOURCE_DIR}/cmake/module_exports.list")
  endif()
endfunction()
