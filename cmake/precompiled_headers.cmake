# Precompiled headers: the library headers that nearly every source of a
# target includes are parsed once per target, not once per source. Only
# system headers go here, so touching a header of the project rebuilds no more
# than before. The tests share one precompiled file (tests/support).
set(ORVANE_CORE_PCH
  <algorithm> <chrono> <functional> <memory> <optional> <string> <string_view> <utility> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QLoggingCategory> <QObject> <QPointer>
  <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QCoroTask> <boost/json.hpp>)
set(ORVANE_UI_PCH ${ORVANE_CORE_PCH}
  <QApplication> <QComboBox> <QFrame> <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QMouseEvent>
  <QPainter> <QPainterPath> <QPixmap> <QPushButton> <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>)
set(ORVANE_TEST_PCH ${ORVANE_UI_PCH} <QSignalSpy> <QTemporaryDir> <QTest>)

# Qt Test defines each target's own folders (QT_TESTCASE_BUILDDIR and
# QT_TESTCASE_SOURCEDIR) for QFINDTESTDATA, which no test uses; a precompiled
# file only fits compiles whose definitions equal its own, so they go.
get_target_property(_test_definitions Qt6::Test INTERFACE_COMPILE_DEFINITIONS)
list(FILTER _test_definitions EXCLUDE REGEX "^QT_TESTCASE_")
set_target_properties(Qt6::Test PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${_test_definitions}")

function(orvane_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()
