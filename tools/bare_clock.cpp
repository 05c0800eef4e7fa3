// A bare Qt widget that repaints once a second, 225 x 225 or the size given as the one
// argument: what any Qt clock of that size costs at least.
#include <QApplication>
#include <QPainter>
#include <QTime>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace {

// One second hand on a plain fill, so each repaint draws something that changed.
class BareClock : public QWidget {
public:
    explicit BareClock(int size) {
        setWindowTitle(QStringLiteral("bare_clock"));
        setAttribute(Qt::WA_OpaquePaintEvent);
        resize(size, size);
        timer_.setTimerType(Qt::PreciseTimer);
        connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
        timer_.start(1000);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        const double angle = QTime::currentTime().second() * std::numbers::pi / 30.0;
        const QPointF centre(width() / 2.0, height() / 2.0);
        const double length = width() * 0.4;
        painter.setPen(Qt::red);
        painter.drawLine(centre,
                         centre + QPointF(length * std::sin(angle), -length * std::cos(angle)));
    }

private:
    QTimer timer_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int size = argc > 1 ? std::clamp(std::atoi(argv[1]), 1, 4096) : 225;
    BareClock clock(size);
    clock.show();
    return app.exec();
}
