# Per-book records: Data/Mark.dat, Data/Encoding.dat, Data/Script.dat and Data/Chapters.dat behind one
# BookRecords (with Data/Identity.dat, the digests of files opened before)
# BookRecords, keyed by the book's identity digest. Widget-free: the companion reads them too.
target_sources(pagelark_core PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/BookRecords.cpp
  ${CMAKE_CURRENT_LIST_DIR}/BookmarkStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/ChapterVerdictStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/DigestNameFile.cpp
  ${CMAKE_CURRENT_LIST_DIR}/EncodingChoiceStore.cpp
  ${CMAKE_CURRENT_LIST_DIR}/IdentityCache.cpp
)
