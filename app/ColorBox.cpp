/*
 * Shows the named colours in a combo box and keeps the chosen one apart from the list's index, so
 * a colour without an entry can be held too. The index and the entry table share one order, by
 * which a row leads to its colour and its square. Changes of the index by code and by the user
 * arrive through the same signal; a flag tells them apart, and only the user's reach OnChange.
 */
#include "app/ColorBox.h"

#include <QAbstractItemView>
#include <QEvent>
#include <QPainter>
#include <QPixmap>

namespace {

constexpr int squareSize = 12;

} // namespace

FixedHeightItemDelegate::FixedHeightItemDelegate(int height, QObject* parent)
    : QStyledItemDelegate(parent), height_(height) {}

QSize FixedHeightItemDelegate::sizeHint(const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const {
    return {QStyledItemDelegate::sizeHint(option, index).width(), height_};
}

std::span<const ColorName, TColorBox::EntryCount> TColorBox::Entries() {
    return std::span<const ColorName, EntryCount>(ColorNames.data(), EntryCount);
}

TColorBox::TColorBox(QWidget* parent) : QComboBox(parent) {
    delegate_ = new FixedHeightItemDelegate(16, this);
    setItemDelegate(delegate_);
    setIconSize(QSize(squareSize, squareSize));
    {
        // Filling the list moves the index from -1; that is no choice of the user's.
        const QSignalBlocker blocker(this);
        for (const Entry& entry : Entries())
            addItem(QString::fromLatin1(entry.Name.data(), qsizetype(entry.Name.size())),
                    QVariant::fromValue(entry.Value));
    }
    paintSquares();
    connect(this, &QComboBox::currentIndexChanged, this,
            [this](int index) { indexChanged(index); });
    SetSelected(clBlack);
}

void TColorBox::SetSelected(TColor value) {
    selected_ = value;
    // Stays -1 for a colour that is not listed, which leaves the box with no current row while
    // selected_ still holds the colour.
    int index = -1;
    for (int i = 0; i < EntryCount; ++i)
        if (Entries()[std::size_t(i)].Value == value)
            index = i;
    // setCurrentIndex emits its signal before it returns, so the flag needs to be up just around
    // this call.
    settingFromCode_ = true;
    setCurrentIndex(index);
    settingFromCode_ = false;
}

void TColorBox::SetItemHeight(int height) {
    delegate_->SetHeight(height);
    // The popup caches its row sizes.
    if (view())
        view()->doItemsLayout();
}

void TColorBox::indexChanged(int index) {
    if (settingFromCode_ || index < 0)
        return;
    // Stored before OnChange runs, so that a handler calling Selected() gets the new colour.
    selected_ = Entries()[std::size_t(index)].Value;
    if (OnChange)
        OnChange();
}

void TColorBox::paintSquares() {
    // System colours follow the desktop's palette, so the squares are painted from it anew
    // whenever it changes.
    for (int i = 0; i < EntryCount; ++i) {
        QPixmap square(squareSize, squareSize);
        square.fill(QColor::fromRgb(ColorToRGB(Entries()[std::size_t(i)].Value)));
        QPainter painter(&square);
        painter.setPen(Qt::black);
        // An outline one pixel wide reaches one pixel past the given size, so 11 puts it on pixels
        // 0 to 11 of the 12.
        painter.drawRect(0, 0, squareSize - 1, squareSize - 1);
        // Ended before the pixmap is used for the icon, as a painter must not still be active on
        // it.
        painter.end();
        setItemIcon(i, QIcon(square));
    }
}

void TColorBox::changeEvent(QEvent* event) {
    QComboBox::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange)
        paintSquares();
}
