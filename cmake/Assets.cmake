# What AppPath needs, laid out beside the executables: Data/, PagePic/ and Mark.bmp.
include(GNUInstallDirs)
set(PAGELARK_OUTPUT_DIR ${CMAKE_BINARY_DIR}/bin)
file(MAKE_DIRECTORY ${PAGELARK_OUTPUT_DIR}/Data ${PAGELARK_OUTPUT_DIR}/PagePic)
file(GLOB PAGELARK_PAGE_PICTURES ${CMAKE_SOURCE_DIR}/assets/PagePic/*.bmp)
foreach(pic ${PAGELARK_PAGE_PICTURES})
  get_filename_component(name ${pic} NAME)
  configure_file(${pic} ${PAGELARK_OUTPUT_DIR}/PagePic/${name} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/assets/Mark.bmp ${PAGELARK_OUTPUT_DIR}/Mark.bmp COPYONLY)

# An installed copy keeps its assets here; the reader copies them into the user's data folder.
install(DIRECTORY ${CMAKE_SOURCE_DIR}/assets/PagePic DESTINATION ${CMAKE_INSTALL_DATADIR}/pagelark FILES_MATCHING PATTERN "*.bmp")
install(FILES ${CMAKE_SOURCE_DIR}/assets/Mark.bmp DESTINATION ${CMAKE_INSTALL_DATADIR}/pagelark)
