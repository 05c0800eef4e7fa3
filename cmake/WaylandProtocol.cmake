# Client code for a Wayland protocol, made from its XML by wayland-scanner at build time.
find_program(WAYLAND_SCANNER wayland-scanner REQUIRED)

# Links target with the protocol's code; its header NAME-client-protocol.h is on the target's
# include path as a system header, so the generated C casts raise no warnings. The generated
# C is built apart, without the C++ warning flags.
function(velmora_wayland_protocol target xml name)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
    set(header ${dir}/${name}-client-protocol.h)
    set(code ${dir}/${name}-protocol.c)
    add_custom_command(OUTPUT ${header}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${header}
        DEPENDS ${xml} VERBATIM)
    add_custom_command(OUTPUT ${code}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
        COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${code}
        DEPENDS ${xml} VERBATIM)
    add_library(${target}_${name} OBJECT ${code} ${header})
    target_link_libraries(${target}_${name} PRIVATE PkgConfig::WAYLAND)
    target_sources(${target} PRIVATE $<TARGET_OBJECTS:${target}_${name}> ${header})
    target_include_directories(${target} SYSTEM PRIVATE ${dir})
endfunction()
