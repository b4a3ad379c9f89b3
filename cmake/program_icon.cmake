# varo_program_icon(<target> <resource script>): gives a Windows program its resource script,
# whose VAROICON is the icon file written from the program's own pixels at build time by a small
# tool built with the host's compiler.
function(varo_program_icon target script)
    find_program(VARO_HOST_CXX NAMES c++ g++ clang++ REQUIRED)
    set(icon_tool ${CMAKE_CURRENT_BINARY_DIR}/varo-icon-file)
    set(icon_file ${CMAKE_CURRENT_BINARY_DIR}/varoicon.ico)
    set(icon_sources ${CMAKE_SOURCE_DIR}/tools/icon-file/main.cpp
        ${CMAKE_SOURCE_DIR}/resources/pictures.cpp)
    add_custom_command(OUTPUT ${icon_file}
        COMMAND ${VARO_HOST_CXX} -std=c++20 -O1 -Wall -Wextra -Werror -I${CMAKE_SOURCE_DIR}
                -o ${icon_tool} ${icon_sources}
        COMMAND ${icon_tool} ${icon_file}
        DEPENDS ${icon_sources} ${CMAKE_SOURCE_DIR}/resources/pictures.hpp
                ${CMAKE_SOURCE_DIR}/platform/gui/resources.hpp
        COMMENT "Writing the program icon with the host compiler's icon tool")
    target_sources(${target} PRIVATE ${script})
    set_source_files_properties(${script} PROPERTIES OBJECT_DEPENDS ${icon_file})
    target_include_directories(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR})
endfunction()
