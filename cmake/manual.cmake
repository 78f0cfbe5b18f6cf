# The manual pages and the programs' usage texts, made from one text per program under
# docs/man, so that --help and the page cannot disagree.
# Debian's own Python, for which tools/install-deps.sh installs numpy and pytest (a Python of
# the user's own may come first in PATH).
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
    set(Python3_EXECUTABLE /usr/bin/python3)
endif()
find_package(Python3 COMPONENTS Interpreter REQUIRED)
set(MARVIK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(MARVIK_MAN_DIR ${CMAKE_BINARY_DIR}/man)
set(MARVIK_MANUALS marvik marvik32 korva32)
set(manual_outputs)
foreach(program ${MARVIK_MANUALS})
    set(source ${CMAKE_SOURCE_DIR}/docs/man/${program}.txt)
    set(outputs ${MARVIK_GENERATED_DIR}/${program}_usage.h ${MARVIK_MAN_DIR}/${program}.1
        ${MARVIK_MAN_DIR}/${program}.1.gz)
    add_custom_command(OUTPUT ${outputs}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${MARVIK_GENERATED_DIR} ${MARVIK_MAN_DIR}
        COMMAND Python3::Interpreter ${CMAKE_SOURCE_DIR}/tools/make-manual.py ${source}
            --version ${PROJECT_VERSION} --header ${MARVIK_GENERATED_DIR}/${program}_usage.h
            --page ${MARVIK_MAN_DIR}/${program}.1 --page ${MARVIK_MAN_DIR}/${program}.1.gz
        DEPENDS ${source} ${CMAKE_SOURCE_DIR}/tools/make-manual.py
        COMMENT "Making the usage text and manual page of ${program}")
    list(APPEND manual_outputs ${outputs})
endforeach()
add_custom_target(marvik_manuals ALL DEPENDS ${manual_outputs})

# A program whose --help text comes from its manual source.
function(marvik_usage_text target)
    add_dependencies(${target} marvik_manuals)
    target_include_directories(${target} PRIVATE ${MARVIK_GENERATED_DIR})
endfunction()
