#include "platform/toolkit/ErrorMessageBox.h"

#include <QClipboard>
#include <QGridLayout>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyle>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

// A plain text label that breaks a run too long for its width anywhere, as Qt's own labels
// cannot: they break only at spaces, and a long path runs past the box's edge. The text
// itself is never changed, so that what a screen reader reads and what is copied is the text.
class WrappingLabel : public QLabel {
public:
    WrappingLabel(const QString& text, QWidget* parent) : QLabel(parent) {
        setTextFormat(Qt::PlainText);
        setText(text);
        setWordWrap(true);
        setTextInteractionFlags(Qt::NoTextInteraction);
        setCursor(Qt::IBeamCursor);
        setContextMenuPolicy(Qt::NoContextMenu);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
    }

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override {
        const QMargins margins = contentsMargins();
        QTextLayout layout;
        return int(std::ceil(layOut(layout, width - margins.left() - margins.right()))) +
               margins.top() + margins.bottom();
    }
    // As wide as the text on one line, but no wider than a message box keeps its text before
    // it wraps; no narrower than a few words.
    QSize minimumSizeHint() const override {
        const QFontMetrics metrics(font());
        const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
        const int screenWidth = shown ? shown->availableGeometry().width() : 1024;
        const int limit = std::min(screenWidth / 2, 500);
        QTextLayout layout;
        layOut(layout, QWIDGETSIZE_MAX);
        const int natural = int(std::ceil(layout.maximumWidth()));
        const QMargins margins = contentsMargins();
        const int width =
            std::clamp(natural, std::min(natural, metrics.averageCharWidth() * 20), limit) +
            margins.left() + margins.right();
        return {width, heightForWidth(width)};
    }
    QSize sizeHint() const override { return minimumSizeHint(); }

    // The selection, or the whole text where nothing is selected.
    QString CopiedText() const {
        if (selectionStart_ == selectionEnd_)
            return text();
        const int from = std::min(selectionStart_, selectionEnd_);
        return text().mid(from, std::abs(selectionEnd_ - selectionStart_));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setPen(palette().color(foregroundRole()));
        QTextLayout layout;
        layOut(layout, contentsRect().width());
        QList<QTextLayout::FormatRange> selections;
        if (selectionStart_ != selectionEnd_) {
            QTextLayout::FormatRange range;
            range.start = std::min(selectionStart_, selectionEnd_);
            range.length = std::abs(selectionEnd_ - selectionStart_);
            range.format.setBackground(palette().highlight());
            range.format.setForeground(palette().highlightedText());
            selections.append(range);
        }
        layout.draw(&painter, contentsRect().topLeft(), selections);
    }

    // A path or a value can be picked out with the mouse, as from Qt's own label.
    void mousePressEvent(QMouseEvent* event) override {
        if (event->button() != Qt::LeftButton)
            return QLabel::mousePressEvent(event);
        selectionStart_ = selectionEnd_ = positionAt(event->position());
        update();
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (!(event->buttons() & Qt::LeftButton))
            return QLabel::mouseMoveEvent(event);
        selectionEnd_ = positionAt(event->position());
        update();
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        selectionStart_ = 0;
        selectionEnd_ = int(text().size());
        update();
        event->accept();
    }

private:
    // Lays the text out in lines of the width; gives the height of all lines.
    qreal layOut(QTextLayout& layout, int width) const {
        // A line feed ends a line, as in Qt's own label; one for one, so that positions in
        // the layout are positions in the text.
        layout.setText(QString(text()).replace(QLatin1Char('\n'), QChar::LineSeparator));
        layout.setFont(font());
        QTextOption option(QStyle::visualAlignment(layoutDirection(), Qt::AlignLeft));
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        option.setTextDirection(layoutDirection());
        layout.setTextOption(option);
        layout.setCacheEnabled(true);
        const QFontMetricsF metrics(font());
        qreal height = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(std::max(width, 1));
            line.setPosition(QPointF(0, height));
            height += metrics.lineSpacing();
        }
        layout.endLayout();
        return height;
    }

    int positionAt(QPointF point) const {
        QTextLayout layout;
        layOut(layout, contentsRect().width());
        const QPointF inside = point - contentsRect().topLeft();
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            if (inside.y() < line.y() + line.height() || i == layout.lineCount() - 1)
                return line.xToCursor(inside.x());
        }
        return 0;
    }

    int selectionStart_ = 0;
    int selectionEnd_ = 0;
};

TErrorMessageBox::TErrorMessageBox(const QString& caption, const QString& text, QWidget* parent)
    : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, parent) {
    setTextFormat(Qt::PlainText);
    text_ = new WrappingLabel(text, this);
    text_->setObjectName(QStringLiteral("velmora_error_text"));
    placeText();
}

void TErrorMessageBox::placeText() {
    // The box's own label keeps the text, as the box's text and for its accessible value, but
    // is hidden: its wrapping ends at a space.
    auto* label = findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!label || !grid || grid->indexOf(text_) >= 0)
        return;
    const int index = grid->indexOf(label);
    if (index < 0)
        return;
    int row = 0, column = 0, rows = 1, columns = 1;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    label->hide();
    text_->setFont(label->font());
    text_->setContentsMargins(label->contentsMargins());
    grid->addWidget(text_, row, column, rows, columns, label->alignment());
}

void TErrorMessageBox::changeEvent(QEvent* event) {
    QMessageBox::changeEvent(event);
    // A change of style makes the message box lay itself out anew, without the text.
    placeText();
}

void TErrorMessageBox::keyPressEvent(QKeyEvent* event) {
    if (event == QKeySequence::Copy) {
        QGuiApplication::clipboard()->setText(text_->CopiedText());
        event->accept();
        return;
    }
    QMessageBox::keyPressEvent(event);
}
