#pragma once

#include <QMenu>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <deque>
#include <functional>

// One item of a popup menu: a caption and what a click on it does, or a separator line.
struct TMenuItem {
    QString Caption;
    bool Separator = false;
    std::function<void()> OnClick;
    // The item in the menu's Qt form; null until the menu is first built.
    QAction* Action = nullptr;
};

// A popup menu whose items are set at start-up and whose Qt menu is built when it first
// opens: a clock that is only looked at never loads the menu's widget code, about 0.3 MiB.
class TPopupMenu {
public:
    // The menu's Qt form belongs to the owner and goes with it.
    explicit TPopupMenu(QWidget* owner) : owner_(owner) {}
    // Its items' handlers go with it, so the Qt menu goes too.
    ~TPopupMenu();
    TPopupMenu(const TPopupMenu&) = delete;
    TPopupMenu& operator=(const TPopupMenu&) = delete;

    // Items keep their place in memory while the menu lives.
    TMenuItem* Add(const QString& caption, std::function<void()> onClick);
    TMenuItem* AddSeparator();

    // The Qt menu with every item, built at the first call.
    QMenu* Menu();
    bool Built() const { return menu_ != nullptr; }
    // Opens the menu at a screen position and returns once it has closed.
    void Popup(const QPoint& at);

private:
    QWidget* owner_;
    std::deque<TMenuItem> items_;
    QPointer<QMenu> menu_;
};
