# Shared helpers: sources are found by glob so that a new file needs no edit here.

# lumora_sources(<var> <dir>...) collects .cpp/.h files below each dir.
function(lumora_sources out)
  set(files)
  foreach(dir IN LISTS ARGN)
    file(GLOB_RECURSE found CONFIGURE_DEPENDS
      "${dir}/*.cpp" "${dir}/*.h" "${dir}/*.qrc")
    list(APPEND files ${found})
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# Qt headers are heavy: one precompiled header for every target that uses Qt.
function(lumora_pch target)
  target_precompile_headers(${target} PRIVATE
    <QtCore/QObject> <QtCore/QString> <QtCore/QVariant> <QtCore/QVariantMap>
    <QtCore/QList> <QtCore/QHash> <QtCore/QDateTime> <QtCore/QJsonDocument>
    <QtCore/QJsonObject> <QtCore/QJsonArray> <QtCore/QTimer> <QtCore/QPointer>
    <functional> <memory> <optional> <string> <vector> <map>)
endfunction()
