# Compile options shared by every target of ours.
add_library(kivro_compile_options INTERFACE)

target_compile_options(kivro_compile_options INTERFACE
    -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-align -Wimplicit-fallthrough -Wformat=2)

if(KIVRO_WERROR)
    target_compile_options(kivro_compile_options INTERFACE -Werror)
endif()

if(KIVRO_SANITIZE)
    set(KIVRO_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
        -fno-omit-frame-pointer)
    target_compile_options(kivro_compile_options INTERFACE ${KIVRO_SANITIZER_FLAGS})
    target_link_options(kivro_compile_options INTERFACE ${KIVRO_SANITIZER_FLAGS})
endif()

if(KIVRO_FUZZ)
    # Library code is instrumented for coverage; the fuzz targets add the libFuzzer driver.
    set(KIVRO_FUZZ_FLAGS -fsanitize=fuzzer-no-link,address,undefined
        -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g -O1)
    target_compile_options(kivro_compile_options INTERFACE ${KIVRO_FUZZ_FLAGS})
    target_link_options(kivro_compile_options INTERFACE -fsanitize=address,undefined)
endif()
