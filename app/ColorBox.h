#pragma once

#include "platform/core/TextForms.h"
#include "platform/toolkit/Colors.h"

#include <QComboBox>
#include <QStyledItemDelegate>
#include <functional>
#include <span>
#include <string_view>

// Rows of one fixed height in a list or a drop-down, whatever the font asks for.
class FixedHeightItemDelegate : public QStyledItemDelegate {
public:
    FixedHeightItemDelegate(int height, QObject* parent);
    int Height() const { return height_; }
    void SetHeight(int height) { height_ = height; }
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    int height_ = 0;
};

// A drop-down list of the 47 named colours, each a square of the colour and its identifier.
class TColorBox : public QComboBox {
public:
    using Entry = ColorName;
    static constexpr int EntryCount = 47;
    // The listed colours in the order the box shows them: the colour name table less clNone
    // and clDefault, which close it.
    static std::span<const ColorName, EntryCount> Entries();

    explicit TColorBox(QWidget* parent);

    // The colour last chosen or set; kept as it was set when no entry carries it.
    TColor Selected() const { return selected_; }
    // Selects the colour's entry, or none for a colour the box does not list; OnChange does
    // not run.
    void SetSelected(TColor value);

    void SetItemHeight(int height);

    // Runs for each new choice by the user.
    std::function<void()> OnChange;

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintSquares();
    void indexChanged(int index);

    FixedHeightItemDelegate* delegate_ = nullptr;
    TColor selected_ = clBlack;
    bool settingFromCode_ = false;
};
