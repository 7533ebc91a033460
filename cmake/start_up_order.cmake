# In the release builds the code that runs before the sign-in screen is
# painted lies together at the start of the executable's text, in the order
# of src/start_up_order.txt (written by scripts/start-up-order), so the start
# maps a few hundred KiB of code instead of pages all over the binary. Every
# function gets its own section for that; lld places them. lld 16 also packs
# the relative relocations (DT_RELR, which glibc 2.36 reads): the start reads
# a few KiB of them instead of 400.
function(orvane_start_up_order executable)
  if(ORVANE_SHARED_LIBS OR ORVANE_SANITIZE)
    return()
  endif()
  find_program(ORVANE_LLD NAMES ld.lld-16 REQUIRED)
  file(REAL_PATH ${ORVANE_LLD} lld)
  get_filename_component(lld_folder ${lld} DIRECTORY)
  foreach(library IN ITEMS ${ARGN})
    target_compile_options(${library} PRIVATE -ffunction-sections)
  endforeach()
  target_compile_options(${executable} PRIVATE -ffunction-sections)
  target_link_options(${executable} PRIVATE -B${lld_folder} -fuse-ld=lld "LINKER:-z,pack-relative-relocs"
    "LINKER:--symbol-ordering-file=${PROJECT_SOURCE_DIR}/src/start_up_order.txt"
    "LINKER:--no-warn-symbol-ordering")
  set_property(TARGET ${executable} APPEND PROPERTY LINK_DEPENDS ${PROJECT_SOURCE_DIR}/src/start_up_order.txt)
endfunction()
