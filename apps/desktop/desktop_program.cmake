# Installs a program as a desktop application, under the GNUInstallDirs folders of any
# CMAKE_INSTALL_PREFIX: the binary, its .desktop entry, its icon in the hicolor theme (the PNGs
# of apps/TARGET/icons at every size and the scalable SVG apps/TARGET/TARGET.svg), its AppStream
# metainfo, and its manual with the licence in share/doc/TARGET. The desktop id, the icon's
# name and the metainfo's id are one reverse-DNS name; the release version is the one the
# About box shows, read from the program's traits.
include(GNUInstallDirs)

set(DESKTOP_PROGRAM_DIR ${CMAKE_CURRENT_LIST_DIR})
set(DESKTOP_PROGRAM_ID_PREFIX io.github.tapsmith)
set(DESKTOP_PROGRAM_HOMEPAGE https://github.com/tapsmith/tapsmith)
set(DESKTOP_PROGRAM_ICON_SIZES 16 22 24 32 48 64 128 256)

# install_desktop_program(TARGET NAME name GENERIC_NAME text SUMMARY text KEYWORDS a;b;
#                         RELEASE_DATE yyyy-mm-dd DESCRIPTION paragraph...)
function(install_desktop_program target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "NAME;GENERIC_NAME;SUMMARY;RELEASE_DATE" "KEYWORDS;DESCRIPTION")
  set(name ${arg_NAME})
  set(generic_name ${arg_GENERIC_NAME})
  set(summary ${arg_SUMMARY})
  set(release_date ${arg_RELEASE_DATE})
  set(id ${DESKTOP_PROGRAM_ID_PREFIX}.${name})
  set(homepage ${DESKTOP_PROGRAM_HOMEPAGE})
  set(screenshot_caption "The main window after a design")
  set(screenshot https://raw.githubusercontent.com/tapsmith/tapsmith/main/docs/${target}.png)
  list(JOIN arg_KEYWORDS ";" keywords)
  string(APPEND keywords ";")
  set(description "")
  foreach(paragraph IN LISTS arg_DESCRIPTION)
    string(APPEND description "    <p>${paragraph}</p>\n")
  endforeach()
  string(STRIP "${description}" description)
  set(description "    ${description}")

  # The version of the About box: "v2.5" in the traits is release 2.5.
  file(READ ${PROJECT_SOURCE_DIR}/document/program.cpp traits)
  if(NOT traits MATCHES "\\.name = \"${name}\",[ \r\n]*\\.version = \"v([0-9.]+)\"")
    message(FATAL_ERROR "No version of ${name} in document/program.cpp")
  endif()
  set(version ${CMAKE_MATCH_1})
  set_property(DIRECTORY ${PROJECT_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
                                                              ${PROJECT_SOURCE_DIR}/document/program.cpp)

  set(generated ${CMAKE_CURRENT_BINARY_DIR}/desktop)
  configure_file(${DESKTOP_PROGRAM_DIR}/program.desktop.in ${generated}/${id}.desktop @ONLY)
  configure_file(${DESKTOP_PROGRAM_DIR}/program.metainfo.xml.in ${generated}/${id}.metainfo.xml @ONLY)

  set(source ${CMAKE_CURRENT_SOURCE_DIR})
  install(TARGETS ${target} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES ${generated}/${id}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES ${generated}/${id}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  foreach(size IN LISTS DESKTOP_PROGRAM_ICON_SIZES)
    install(FILES ${source}/icons/${target}_${size}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${id}.png)
  endforeach()
  install(FILES ${source}/${target}.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
          RENAME ${id}.svg)
  install(FILES ${source}/manual.txt ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${target})
endfunction()
