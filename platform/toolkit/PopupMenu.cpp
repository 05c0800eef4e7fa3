/*
 * Keeps menu items as plain records and turns them into a QMenu on demand; Popup offers that menu
 * to the desktop's RunMenu first and runs it itself when refused.
 */
#include "platform/toolkit/PopupMenu.h"

#include "platform/window/Desktop.h"

#include <QMenu>

TPopupMenu::~TPopupMenu() {
    delete menu_;
}

TMenuItem* TPopupMenu::Add(const QString& caption, std::function<void()> onClick) {
    items_.push_back({caption, false, std::move(onClick), nullptr});
    return &items_.back();
}

TMenuItem* TPopupMenu::AddSeparator() {
    items_.push_back({QString(), true, nullptr, nullptr});
    return &items_.back();
}

QMenu* TPopupMenu::Menu() {
    if (menu_)
        return menu_;
    menu_ = new QMenu(owner_);
    for (TMenuItem& item : items_) {
        item.Action = item.Separator ? menu_->addSeparator() : menu_->addAction(item.Caption);
        // The handler refers to the item by reference, which holds because a deque's push_back
        // leaves existing elements in place.
        if (item.OnClick)
            QObject::connect(item.Action, &QAction::triggered, menu_, [&item] { item.OnClick(); });
    }
    return menu_;
}

void TPopupMenu::Popup(const QPoint& at) {
    QMenu* menu = Menu();
    if (!platform::Desktop().RunMenu(menu, at))
        menu->exec(at);
}
