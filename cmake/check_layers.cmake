# Holds every #include of the product to the layer table: a folder may include its own
# headers and those of the folders listed for it, nothing else; below ui/ no file includes
# Qt. Run as `cmake -DSOURCE_DIR=<top> -P check_layers.cmake`; fails naming each include
# that breaks the table.
#
# Dependencies point down only:
#   apps/*                 ui, its program's driver and everything below
#   ui                     app and everything below it, no driver, no engine
#   programs/tapsmith      fir, app and below       programs/polesmith   iir, app and below
#   app                    output, document and below
#   output                 document and below
#   document               analysis, targets, filter, numeric
#   fir, iir               filter, numeric          analysis, targets    filter, numeric
#   filter                 numeric
#   numeric                nothing but itself

cmake_minimum_required(VERSION 3.22)

set(below_document analysis targets filter numeric)
set(allowed_numeric numeric)
set(allowed_filter filter numeric)
set(allowed_fir fir filter numeric)
set(allowed_iir iir filter numeric)
set(allowed_analysis analysis filter numeric)
set(allowed_targets targets filter numeric)
set(allowed_document document ${below_document})
set(allowed_output output document ${below_document})
set(allowed_app app output document ${below_document})
set(allowed_programs_tapsmith programs/tapsmith fir app output document ${below_document})
set(allowed_programs_polesmith programs/polesmith iir app output document ${below_document})
set(allowed_ui ui app output document ${below_document})
set(allowed_apps_tapsmith apps/tapsmith ui programs/tapsmith fir app output document ${below_document})
set(allowed_apps_polesmith apps/polesmith ui programs/polesmith iir app output document ${below_document})
set(qt_allowed ui apps_tapsmith apps_polesmith)

set(layers numeric filter fir iir analysis targets document output app programs/tapsmith programs/polesmith ui
           apps/tapsmith apps/polesmith)
# Every folder a quoted include may name: a layer, or a subfolder of one (app/plot).
set(known_roots numeric filter fir iir analysis targets document output app programs ui apps)

set(broken "")
foreach(layer ${layers})
  string(REPLACE "/" "_" key ${layer})
  file(GLOB_RECURSE files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]*)[\">].*$" "\\1" target "${line}")
      if(line MATCHES "include[ \t]*<Q" AND NOT key IN_LIST qt_allowed)
        list(APPEND broken "${shown}: <${target}> (Qt below ui/)")
        continue()
      endif()
      if(NOT line MATCHES "include[ \t]*\"")
        continue()
      endif()
      string(REGEX MATCH "^[^/]+" root "${target}")
      if(NOT root IN_LIST known_roots)
        continue()  # a header beside the file, or of a library
      endif()
      set(ok FALSE)
      foreach(permitted ${allowed_${key}})
        string(LENGTH "${permitted}/" n)
        string(SUBSTRING "${target}" 0 ${n} head)
        if(head STREQUAL "${permitted}/")
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        list(APPEND broken "${shown}: \"${target}\"")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "Includes against the layers (see cmake/check_layers.cmake):\n  ${text}")
endif()
