# Installing like any desktop program: a menu entry, icons drawn by our own
# graphics layer, a man page, and a Debian package made by CPack.
#
#   cmake --install build [--prefix /usr]
#   cd build && cpack -G DEB      # equipot_<version>_<arch>.deb

set(packaging_src ${CMAKE_CURRENT_LIST_DIR})
set(packaging_out ${CMAKE_BINARY_DIR}/packaging)
set(EQUIPOT_ICON_SIZES 16 32 48 64 128 256)

# The icon is the glyph of a positive charge, as the workbench draws it.
add_executable(make_icon ${PROJECT_SOURCE_DIR}/tools/make_icon.cpp)
target_include_directories(make_icon PRIVATE ${PROJECT_SOURCE_DIR})
target_link_libraries(make_icon PRIVATE equipot_app PNG::PNG)

set(icon_files)
foreach(size IN LISTS EQUIPOT_ICON_SIZES)
  list(APPEND icon_files ${packaging_out}/icons/${size}x${size}/apps/equipot.png)
endforeach()
add_custom_command(
  OUTPUT ${icon_files}
  COMMAND make_icon ${packaging_out}/icons ${EQUIPOT_ICON_SIZES}
  DEPENDS make_icon
  COMMENT "Drawing the icons")

# The page carries the project's version; gzip's header gets no time stamp,
# so the same sources give the same package.
configure_file(${packaging_src}/equipot.6 ${packaging_out}/equipot.6 @ONLY)
add_custom_command(
  OUTPUT ${packaging_out}/equipot.6.gz
  COMMAND ${CMAKE_COMMAND} -E env SOURCE_DATE_EPOCH=0
          ${CMAKE_COMMAND} -DINPUT=${packaging_out}/equipot.6 -DOUTPUT=${packaging_out}/equipot.6.gz
          -P ${packaging_src}/gzip.cmake
  DEPENDS ${packaging_out}/equipot.6 ${packaging_src}/gzip.cmake
  COMMENT "Compressing the man page")

# The licence as a Debian copyright file, in the package's doc directory.
add_custom_command(
  OUTPUT ${packaging_out}/copyright
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${PROJECT_SOURCE_DIR}/LICENSE -DOUTPUT=${packaging_out}/copyright
          -P ${packaging_src}/debian_copyright.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/LICENSE ${packaging_src}/debian_copyright.cmake
  COMMENT "Making the copyright file from LICENSE")

add_custom_target(equipot_desktop_files ALL
  DEPENDS ${icon_files} ${packaging_out}/equipot.6.gz ${packaging_out}/copyright)
add_dependencies(equipot_desktop_files equipot_resources)

install(FILES ${packaging_src}/equipot.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
foreach(size IN LISTS EQUIPOT_ICON_SIZES)
  install(FILES ${packaging_out}/icons/${size}x${size}/apps/equipot.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
install(FILES ${packaging_out}/equipot.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${packaging_out}/copyright DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/equipot)

# The lessons that ship, and what lets a desktop play one on a double click:
# the type text/x-equipot-lesson for *.equipot and an entry kept out of the
# menu that opens such a file in the window.
include(${PROJECT_SOURCE_DIR}/lessons/lessons.cmake)
list(TRANSFORM EQUIPOT_LESSONS PREPEND ${EQUIPOT_LESSON_DIR}/ OUTPUT_VARIABLE lesson_files)
install(FILES ${lesson_files} DESTINATION ${CMAKE_INSTALL_DATADIR}/equipot/lessons)
# The workbench's rules in Russian and English, a page of its own that F1
# opens in the browser. Beside the resources rather than in doc/, which
# minimal systems leave out: the program itself uses it.
install(FILES ${PROJECT_SOURCE_DIR}/help/help.html DESTINATION ${CMAKE_INSTALL_DATADIR}/equipot)
install(FILES ${packaging_src}/equipot.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/mime/packages)
install(FILES ${packaging_src}/equipot-lesson.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# A package's triggers refresh the desktop's caches; an install straight
# into a prefix does it here. Staged installs (DESTDIR, as CPack makes)
# leave it to the system they are unpacked on.
install(CODE "set(equipot_datadir [[${CMAKE_INSTALL_DATADIR}]])")
install(CODE [[
  if("$ENV{DESTDIR}" STREQUAL "")
    cmake_path(ABSOLUTE_PATH equipot_datadir BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
    foreach(step "update-mime-database;mime" "update-desktop-database;applications")
      list(GET step 0 tool)
      list(GET step 1 folder)
      find_program(tool_path ${tool} NO_CACHE)
      if(tool_path)
        message(STATUS "Running ${tool} ${equipot_datadir}/${folder}")
        execute_process(COMMAND ${tool_path} "${equipot_datadir}/${folder}" RESULT_VARIABLE failed)
        if(failed)
          message(WARNING "${tool} ${equipot_datadir}/${folder} failed: ${failed}")
        endif()
      endif()
      unset(tool_path)
    endforeach()
  endif()
]])


# The Debian package, installed under /usr (the generator's default prefix).
# Depends is worked out from the executable's libraries by dpkg-shlibdeps
# (dpkg-dev).
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME equipot)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "equipot developers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "equipotential lines of point charges, a physics classroom workbench")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
       "The student places point charges on a gridded field with the mouse, gives\n"
       "each an integer value on an on-screen keypad and has the program trace the\n"
       "equipotential lines of a chosen potential, pixel by pixel. A demonstration\n"
       "loads ten fixed charges, and a two-page assignment comes with it. The\n"
       "screen is 640x480 in the 16 VGA colours, with Russian texts, exactly as\n"
       "the DOS-era original drew it.")
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "equipot developers")
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/out[^/]*/")
include(CPack)
