#include "app/ZoneBox.h"

#include "app/Clocks.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCompleter>
#include <QEvent>
#include <QLineEdit>
#include <QLocale>
#include <QScreen>
#include <QScrollBar>
#include <QSortFilterProxyModel>
#include <QTimeZone>
#include <QTimer>
#include <algorithm>
#include <vector>

namespace {

constexpr int zoneIdRole = Qt::UserRole;
constexpr int searchRole = Qt::UserRole + 1;

QString offsetText(int seconds) {
    const int minutes = std::abs(seconds) / 60;
    return QStringLiteral("UTC%1%2:%3")
        .arg(seconds < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

// The width that shows every entry of a list whole, its frame and scroll bar included.
int entriesWidth(QAbstractItemView* list) {
    return list->sizeHintForColumn(0) + 2 * list->frameWidth() +
           list->verticalScrollBar()->sizeHint().width();
}

// The rows whose folded search text holds the folded text typed.
class ZoneFilter final : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void SetNeedle(const QString& folded) {
        needle_ = folded;
        invalidateFilter();
    }

protected:
    bool filterAcceptsRow(int row, const QModelIndex& parent) const override {
        const QModelIndex index = sourceModel()->index(row, 0, parent);
        return index.data(searchRole).toString().contains(needle_);
    }

private:
    QString needle_;
};

} // namespace

QString ZoneEntryText(const QByteArray& zone, const QDateTime& at) {
    const QTimeZone timeZone(zone);
    const QString offset = offsetText(timeZone.isValid() ? timeZone.offsetFromUtc(at) : 0);
    const qsizetype cut = zone.lastIndexOf('/');
    if (cut < 0)
        return QString::fromLatin1(zone) + QStringLiteral(" (") + offset + QLatin1Char(')');
    QString region = QString::fromLatin1(zone.left(cut));
    region.replace(u'_', u' ');
    region.replace(u'/', QStringLiteral(" / "));
    return ZoneCity(zone) + QStringLiteral(" — ") + region + QStringLiteral(" (") + offset +
           QLatin1Char(')');
}

QString FoldedForSearch(const QString& text) {
    QString folded;
    for (const QChar c : text.normalized(QString::NormalizationForm_KD))
        if (c.category() != QChar::Mark_NonSpacing)
            folded += c;
    // "_" and "/" of an id read as the spaces and separators of the entry.
    folded.replace(u'_', u' ');
    return folded.toCaseFolded();
}

TZoneBox::TZoneBox(QComboBox* box, const QString& localTime) : QObject(box), box_(box) {
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    box->addItem(localTime, QByteArray());
    box->setItemData(0, FoldedForSearch(localTime), searchRole);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    struct Zone {
        int Offset;
        QString Text;
        QByteArray Id;
    };
    std::vector<Zone> zones;
    for (const QByteArray& id : QTimeZone::availableTimeZoneIds())
        zones.push_back({QTimeZone(id).offsetFromUtc(now), ZoneEntryText(id, now), id});
    std::sort(zones.begin(), zones.end(), [](const Zone& a, const Zone& b) {
        return a.Offset != b.Offset ? a.Offset < b.Offset : a.Text < b.Text;
    });
    for (const Zone& zone : zones)
        addZone(zone.Id, now);

    filter_ = new ZoneFilter(this);
    filter_->setSourceModel(box->model());
    auto* completer = new QCompleter(filter_, box);
    completer->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    box->setCompleter(completer);
    completer->popup()->installEventFilter(this);
    // The arrow's list lives in a window of its own, which the box places before showing it.
    box->view()->parentWidget()->installEventFilter(this);
    QLineEdit* edit = box->lineEdit();
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textEdited, this, [this, completer](const QString& text) {
        markRefused(false);
        static_cast<ZoneFilter*>(filter_)->SetNeedle(FoldedForSearch(text));
        if (filter_->rowCount() > 0)
            completer->complete();
        else
            completer->popup()->hide();
    });
    connect(edit, &QLineEdit::editingFinished, this, [this] { take(); });
    // A zone chosen from the list or by code: the field shows it whole and unmarked.
    connect(box, &QComboBox::currentIndexChanged, this, [this] {
        markRefused(false);
        // The city first, where the whole entry is wider than the field; after the list that
        // was chosen from has put its text in, with the cursor at its end.
        QTimer::singleShot(0, box_->lineEdit(),
                           [edit = box_->lineEdit()] { edit->setCursorPosition(0); });
    });
}

void TZoneBox::addZone(const QByteArray& zone, const QDateTime& now) {
    // The name in the user's language, where Qt has one, is shown after the city, searched,
    // and the entry's hint; the C locale speaks no language.
    const QLocale locale;
    const QString named =
        locale.language() == QLocale::C
            ? QString()
            : QTimeZone(zone).displayName(QTimeZone::GenericTime, QTimeZone::LongName, locale);
    QString text = ZoneEntryText(zone, now);
    if (!named.isEmpty() && named != QString::fromLatin1(zone))
        text += QStringLiteral(" · ") + named;
    box_->addItem(text, zone);
    const int row = box_->count() - 1;
    box_->setItemData(row,
                      FoldedForSearch(text + QLatin1Char(' ') + QString::fromLatin1(zone) +
                                      QLatin1Char(' ') + named),
                      searchRole);
    if (!named.isEmpty() && named != QString::fromLatin1(zone))
        box_->setItemData(row, named, Qt::ToolTipRole);
}

int TZoneBox::RowOf(const QByteArray& zone) {
    int row = box_->findData(zone, zoneIdRole);
    if (row < 0) {
        addZone(zone, QDateTime::currentDateTimeUtc());
        row = box_->count() - 1;
    }
    return row;
}

QList<int> TZoneBox::Matches(const QString& text) const {
    const QString needle = FoldedForSearch(text.trimmed());
    QList<int> rows;
    for (int row = 0; row < box_->count(); ++row) {
        // The whole text of an entry names it, whatever else holds it too.
        if (FoldedForSearch(box_->itemText(row)) == needle)
            return {row};
        if (box_->itemData(row, searchRole).toString().contains(needle))
            rows.append(row);
    }
    return rows;
}

void TZoneBox::take() {
    const QString text = box_->lineEdit()->text();
    if (text == box_->itemText(box_->currentIndex())) {
        markRefused(false);
        return;
    }
    const QList<int> rows = text.trimmed().isEmpty() ? QList<int>() : Matches(text);
    if (rows.size() != 1) {
        // The zone in force stays; the field keeps what was typed, marked, to be mended.
        markRefused(true);
        return;
    }
    Select(rows.front());
    box_->setEditText(box_->itemText(rows.front()));
    box_->lineEdit()->setCursorPosition(0);
    markRefused(false);
}

void TZoneBox::Select(int row) {
    box_->setCurrentIndex(row);
    box_->lineEdit()->setCursorPosition(0);
}

void TZoneBox::markRefused(bool refused) {
    if (refused == refused_)
        return;
    refused_ = refused;
    QLineEdit* edit = box_->lineEdit();
    QPalette palette = edit->palette();
    if (refused)
        palette.setColor(QPalette::Base, QColor(0xFF, 0xD0, 0xD0));
    else
        palette = box_->palette();
    edit->setPalette(palette);
    edit->setToolTip(refused ? QString::fromUtf8("✗ ") + edit->text() : QString());
}

void TZoneBox::fitPopup() {
    // Whole rows only: the list's height is a whole number of its rows, frame included.
    auto* popup = box_->completer()->popup();
    const int rows = std::min(box_->completer()->maxVisibleItems(), filter_->rowCount());
    const int rowHeight = popup->sizeHintForRow(0);
    if (rows <= 0 || rowHeight <= 0)
        return;
    int height = rows * rowHeight + 2 * popup->frameWidth();
    if (popup->horizontalScrollBar()->isVisible())
        height += popup->horizontalScrollBar()->height();
    if (popup->height() != height)
        popup->resize(popup->width(), height);
}

bool TZoneBox::eventFilter(QObject* watched, QEvent* event) {
    // The field and the list still send events while the box is being destroyed, when it is a
    // QComboBox no more.
    if (!qobject_cast<QComboBox*>(static_cast<QObject*>(box_)))
        return QObject::eventFilter(watched, event);
    if (watched == box_->lineEdit() && event->type() == QEvent::MouseButtonPress) {
        // A click selects the field's text, so typing replaces it; after the press, which
        // would place the cursor.
        QTimer::singleShot(0, box_->lineEdit(), [edit = box_->lineEdit()] { edit->selectAll(); });
    } else if (watched == box_->completer()->popup() &&
               (event->type() == QEvent::Show || event->type() == QEvent::Resize)) {
        // The list in the field's font: a popup window takes the application's otherwise.
        QAbstractItemView* popup = box_->completer()->popup();
        popup->setFont(box_->font());
        // As wide as its entries, within the screen: a zone's name may follow its city.
        const int wide = entriesWidth(popup);
        const QScreen* screen = box_->screen();
        popup->setMinimumWidth(std::min(wide, screen ? screen->availableGeometry().width() : wide));
        fitPopup();
    } else if (watched == box_->view()->parentWidget() && event->type() == QEvent::Show) {
        // The arrow's list as wide as its entries too, kept on the screen; the box gives it
        // the field's width, placed, before it is shown.
        auto* list = static_cast<QWidget*>(watched);
        QRect place = list->geometry();
        const int wide = entriesWidth(box_->view()) + list->width() - box_->view()->width();
        if (wide > place.width()) {
            place.setWidth(wide);
            if (const QScreen* screen = box_->screen()) {
                const QRect room = screen->availableGeometry();
                place.setWidth(std::min(wide, room.width()));
                if (place.right() > room.right())
                    place.moveRight(room.right());
                if (place.left() < room.left())
                    place.moveLeft(room.left());
            }
            list->setGeometry(place);
        }
    }
    return QObject::eventFilter(watched, event);
}
