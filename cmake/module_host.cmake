# A program that loads the audio modules. With static libraries a module
# takes the core's classes from the program that loads it, so the program
# exports its symbols; with shared libraries both link the core's library.
function(orvane_module_host target)
  if(NOT ORVANE_SHARED_LIBS)
    set_target_properties(${target} PROPERTIES ENABLE_EXPORTS ON)
  endif()
endfunction()
