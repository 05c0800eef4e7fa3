#pragma once

#include "app/ColorBox.h"
#include "app/RunningClock.h"
#include "platform/core/FormStyles.h"
#include "platform/core/InputState.h"
#include "platform/toolkit/Graphics.h"
#include "platform/toolkit/ModalDialog.h"

#include <QCoreApplication>
#include <functional>
#include <string>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSlider;
class QToolButton;
class TZoneBox;

// The size a picture takes when scaled to fit inside a box with its proportions kept, each
// side truncated to whole pixels.
QSize FitProportionally(QSize picture, QSize box);

// The skin preview: the picture scaled to fit its box at the top-left, the colour of its
// bottom-left pixel left out so that the background shows through.
class TSkinPreview : public QWidget {
public:
    explicit TSkinPreview(QWidget* parent);

    // Loads a picture file by its extension; on failure the previous picture stays. Where
    // `loaded` holds that very file's picture as it was read, it is taken from there instead
    // of reading the file again, which for a large picture would cost a second one.
    void LoadFromFile(const std::string& path, const TBitmap* loaded = nullptr);
    // What the preview shows, on the device's pixels; null with no picture. Only this is
    // kept of the file, which is read again for a new size or pixel ratio.
    const QImage& Shown() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void prepare(const TBitmap& picture);
    void reload();

    std::string path_;
    QImage shown_;
    // The widget's size and pixel ratio when shown_ was prepared.
    QSize preparedSize_;
    qreal preparedRatio_ = 0;
};

// The settings dialog: every change acts on the clock at once; the buttons then keep, undo
// or reset the changes through the settings file. Escape and a close request from the
// desktop undo them as «Отмена» does.
class TForm2 : public platform::ModalDialog {
    Q_DECLARE_TR_FUNCTIONS(TForm2)

public:
    explicit TForm2(RunningClock& clock, QWidget* parent = nullptr,
                    TControlsCreation creation = TControlsCreation::AtCreation);
    ~TForm2() override;

    QGroupBox* GroupBox1 = nullptr;
    QLabel* Label1 = nullptr;
    QSlider* TrackBar1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* Label3 = nullptr;
    TColorBox* ColorBox1 = nullptr;
    QLabel* Label4 = nullptr;
    TColorBox* ColorBox2 = nullptr;
    QLabel* Label5 = nullptr;
    TColorBox* ColorBox3 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QCheckBox* CheckBox2 = nullptr;
    QCheckBox* CheckBox3 = nullptr;
    QToolButton* SpeedButton4 = nullptr;
    QToolButton* SpeedButton5 = nullptr;
    QLabel* Image1 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QGroupBox* GroupBox2 = nullptr;
    TSkinPreview* Image2 = nullptr;
    QListWidget* ListBox1 = nullptr;
    // The row below the group boxes: the clock's time zone, «Местное время» for none.
    QLabel* Label7 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    // ComboBox1's list of zones and its search.
    TZoneBox* ZoneBox = nullptr;

    // The opening step, run before the dialog becomes visible.
    void FormShow();

    void TrackBar1Change();
    void ColorBox1Change();
    void ColorBox2Change();
    void ColorBox3Change();
    void CheckBox1Click();
    void CheckBox2Click();
    void CheckBox3Click();
    void ListBox1Click();
    void ComboBox1Change();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    // The defaults button's steps; raises at the step that fails.
    void ResetToDefaults();
    void SpeedButton4Click();
    void SpeedButton5Click();

    // Dragging, shared by the two group boxes' free areas and the preview.
    void GroupBox1MouseDown(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void GroupBox1MouseMove(QObject* sender, TShiftState shift, int x, int y);
    void GroupBox1MouseUp(QObject* sender, TMouseButton button, TShiftState shift, int x, int y);

    // Values set from code: the slider and the check boxes run their handlers when the value
    // changes; the list box runs none.
    void SetTrackBarPosition(int position);
    void SetChecked(QCheckBox* box, bool checked);
    void SelectSkin(const std::string& name);
    // The file name of the selected list entry, or empty with none selected.
    std::string SelectedSkin() const;
    // Selects a zone's entry, adding it when Qt lists it under another id; runs no handler.
    void SelectTimeZone(const QByteArray& zone);
    // The selected zone's id, empty for the local time.
    QByteArray SelectedTimeZone() const;

    bool Dragging() const { return dragging_; }
    QPoint GrabOffset() const { return {grabOffsetX_, grabOffsetY_}; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void BuildControls() override;
    void Opening() override;
    // The slider at the first opening; later the control that had the focus.
    QWidget* FocusOnOpening() override;
    void CancelStep() override;

private:
    RunningClock& clock_;
    bool dragging_ = false;
    int grabOffsetX_ = 0;
    int grabOffsetY_ = 0;
};

// The settings dialog, created hidden after the main window.
extern TForm2* Form2;
