list(APPEND PACKAGE_SOURCES
  src/history/draft.cpp
  src/history/patch.cpp
  src/history/transaction.cpp
  src/history/undo_history.cpp
  src/history/edit_session.cpp
)
