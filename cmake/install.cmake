# The installed tree, laid out as GNUInstallDirs has it: the programs in bin, the help in
# share/marvik32, the desktop entry, icons and the rawfile MIME type where desktops look.
include(GNUInstallDirs)

install(TARGETS marvik RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
if(TARGET marvik_pictures)
    install(TARGETS marvik_pictures LIBRARY DESTINATION ${MARVIK_PICTURE_MODULE_INSTALL_DIR})
endif()
if(TARGET marvik32)
    install(TARGETS marvik32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
if(TARGET korva32)
    install(TARGETS korva32 RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()
install(DIRECTORY ${CMAKE_SOURCE_DIR}/docs/help/ DESTINATION ${CMAKE_INSTALL_DATADIR}/marvik32)
foreach(program ${MARVIK_MANUALS})
    if(TARGET ${program})
        install(FILES ${MARVIK_MAN_DIR}/${program}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
    endif()
endforeach()
# bash-completion looks a completion up by the command's name: the one file serves both.
set(MARVIK_COMPLETION_DIR ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(FILES ${CMAKE_SOURCE_DIR}/data/completion/marvik DESTINATION ${MARVIK_COMPLETION_DIR})
if(TARGET korva32)
    install(FILES ${CMAKE_SOURCE_DIR}/data/completion/marvik DESTINATION ${MARVIK_COMPLETION_DIR}
        RENAME korva32)
endif()

set(MARVIK_DESKTOP_DIR ${CMAKE_SOURCE_DIR}/data/desktop)
install(FILES ${MARVIK_DESKTOP_DIR}/marvik32.desktop
    DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${MARVIK_DESKTOP_DIR}/marvik32-rawfile.xml
    DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${MARVIK_DESKTOP_DIR}/marvik32.svg
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# The bitmap icon sizes are drawn from the SVG at build time with Qt's SVG renderer.
set(MARVIK_ICON_SIZES 16 22 24 32 48 64 128 256)
if(MARVIK_HAVE_QT)
    add_executable(render_icon ${CMAKE_SOURCE_DIR}/tools/render_icon.cpp)
    target_link_libraries(render_icon PRIVATE Qt6::Gui Qt6::Svg)
    set(icon_outputs)
    foreach(size ${MARVIK_ICON_SIZES})
        set(png ${CMAKE_BINARY_DIR}/icons/${size}x${size}/marvik32.png)
        add_custom_command(OUTPUT ${png}
            COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/icons/${size}x${size}
            COMMAND $<TARGET_FILE:render_icon> ${MARVIK_DESKTOP_DIR}/marvik32.svg ${size} ${png}
            DEPENDS render_icon ${MARVIK_DESKTOP_DIR}/marvik32.svg
            COMMENT "Drawing the ${size}x${size} icon")
        list(APPEND icon_outputs ${png})
        install(FILES ${png}
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
    endforeach()
    add_custom_target(marvik_icons ALL DEPENDS ${icon_outputs})
endif()

if(MARVIK_TESTS)
    # Installs into a fresh temporary prefix and checks what landed there.
    string(REPLACE ";" " " icon_sizes "${MARVIK_ICON_SIZES}")
    add_test(NAME install_tree
        COMMAND ${CMAKE_SOURCE_DIR}/tests/install/install_test.sh ${CMAKE_BINARY_DIR}
            ${CMAKE_COMMAND} "${icon_sizes}")
    set_tests_properties(install_tree PROPERTIES TIMEOUT 120 ENVIRONMENT "LC_ALL=C")
    # The include edges against the layer table of docs/DEVELOPING.md, and the check itself.
    add_test(NAME include_layers
        COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/tools/check-layers.py ${CMAKE_SOURCE_DIR})
    add_test(NAME tool_scripts
        COMMAND ${Python3_EXECUTABLE} -m pytest -q -p no:cacheprovider ${CMAKE_SOURCE_DIR}/tests/tools)
    set_tests_properties(tool_scripts PROPERTIES ENVIRONMENT "PYTHONDONTWRITEBYTECODE=1")
    add_test(NAME manual_pages
        COMMAND ${CMAKE_SOURCE_DIR}/tests/install/manual_test.sh ${CMAKE_SOURCE_DIR}
            ${CMAKE_BINARY_DIR})
    set_tests_properties(manual_pages PROPERTIES TIMEOUT 60)
    # The package is made from the ordinary build only.
    if(NOT MARVIK_SANITIZE)
        add_test(NAME deb_package
            COMMAND ${CMAKE_SOURCE_DIR}/tests/install/deb_test.sh ${CMAKE_SOURCE_DIR}
                ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
        set_tests_properties(deb_package PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77
            ENVIRONMENT "LC_ALL=C")
    endif()
endif()
