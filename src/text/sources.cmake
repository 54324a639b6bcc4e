# The text core: decoding and encodings, the book's digest, wrapping, the page model and positions.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/Big5Recognizer.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookEncoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookFigures.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookLoader.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConcurrentDigest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ConvertedCopies.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DisplayLines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FarPages.cpp
  ${CMAKE_CURRENT_LIST_DIR}/FileDigest.cpp
  ${CMAKE_CURRENT_LIST_DIR}/InPlaceDecoding.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineSplitter.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LinePunctuation.cpp
  ${CMAKE_CURRENT_LIST_DIR}/LineWrapper.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PageModel.cpp
  ${CMAKE_CURRENT_LIST_DIR}/PagePositions.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TextDecoder.cpp
  ${CMAKE_CURRENT_LIST_DIR}/TolerantUtf8.cpp
  ${CMAKE_CURRENT_LIST_DIR}/Utf8Recognizer.cpp
)
