# Precompiled headers: the library headers that nearly every source of the
# screens and the tests includes are parsed once, not once per source. Only
# system headers go here, so touching a header of the project rebuilds no more
# than before. The screens' library makes the file and the tests take it
# (REUSE_FROM orvane_ui): one file on disk, as each is a few hundred MB.
set(ORVANE_UI_PCH
  <algorithm> <chrono> <functional> <memory> <optional> <string> <string_view> <utility> <vector>
  <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QLoggingCategory> <QObject> <QPointer>
  <QString> <QStringList> <QTimer> <QUrl> <QVariant>
  <QCoroTask> <boost/json.hpp>
  <QApplication> <QComboBox> <QFrame> <QHBoxLayout> <QImage> <QLabel> <QLineEdit> <QMouseEvent>
  <QPainter> <QPainterPath> <QPixmap> <QPushButton> <QScrollArea> <QToolButton> <QVBoxLayout> <QWidget>)

function(orvane_precompile target)
  target_precompile_headers(${target} PRIVATE ${ARGN})
endfunction()
