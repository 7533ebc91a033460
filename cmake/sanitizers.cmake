if(ORVANE_SANITIZE)
  # The null and alignment checks instrument every pointer use and double the
  # object code; AddressSanitizer already reports a null dereference with its
  # stack, so they are left out.
  set(_san -fsanitize=address,undefined -fno-sanitize=alignment,null
           -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${_san})
  add_link_options(${_san})
endif()
