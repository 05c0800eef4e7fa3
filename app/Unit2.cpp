/*
 * Drives the settings dialog, whose controls act at once on Form1's clock and on the shared clock_
 * state, so the clock window shows each choice before it is saved. FormShow scans the skin folders
 * again and fills the controls from the clock's present values; the change handlers then carry
 * values the other way. Accepting writes clock.ini and reads it back, while cancelling reads the
 * file over the unsaved changes. The code needs Form1 to exist and the controls to be built before
 * FormShow or a handler runs. TSkinPreview keeps its own scaled copy of the chosen skin and makes
 * it anew when its size or the screen's ratio changes.
 */
#include "app/Unit2.h"

#include "app/AutoRun.h"
#include "app/FileName.h"
#include "app/SettingsFile.h"
#include "app/SkinCatalogue.h"
#include "app/Unit1.h"
#include "app/ZoneBox.h"
#include "platform/core/ErrorBox.h"
#include "platform/core/Exceptions.h"
#include "platform/toolkit/CustomControl.h"
#include "platform/toolkit/DialogLayout.h"
#include "platform/toolkit/Fonts.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QCursor>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QProxyStyle>
#include <QSlider>
#include <QToolButton>
#include <algorithm>
#include <climits>
#include <cstdlib>

TForm2* Form2 = nullptr;

namespace {

// The two roles share one number without clashing, since one is read from the items of ListBox1
// and the other from those of ComboBox1.
constexpr int skinNameRole = Qt::UserRole;
constexpr int zoneIdRole = Qt::UserRole;
// The row of the time zone, below the group boxes, which keep their places.
constexpr int zoneRowTop = 318;

// The slider's thumb is 10 pixels long whatever the desktop's style draws.
class ThumbLengthStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SliderLength)
            return 10;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// Bytes that are not valid UTF-8 turn into replacement characters here, so the text is fit for
// showing and sorting but cannot be turned back into the file's name.
QString displayName(const std::string& name) {
    return QString::fromUtf8(name.data(), qsizetype(name.size()));
}

// Takes the name from the bytes stored beside the text, which FindSkin can match exactly. The item
// must not be null.
std::string entryName(const QListWidgetItem* item) {
    const QByteArray bytes = item->data(skinNameRole).toByteArray();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// Alphabetical regardless of letter case; names equal but for case keep a fixed order.
bool sortsBefore(const QString& a, const QString& b) {
    // "a.bmp" against "B.bmp" is settled by the folded comparison, a before B. "A.bmp" against
    // "a.bmp" folds to 0, so the plain comparison decides and puts the capital first, whatever
    // order the scan gave them in.
    const int folded = a.compare(b, Qt::CaseInsensitive);
    return folded != 0 ? folded < 0 : a < b;
}

QToolButton* addFlatButton(QWidget* parent, const QString& text, QRect place, bool underlined) {
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setAutoRaise(true);
    // A click on the button leaves the keyboard focus on the control that had it, and the Tab key
    // passes the button by.
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(place);
    if (underlined) {
        QFont font = button->font();
        font.setUnderline(true);
        button->setFont(font);
    }
    return button;
}

QCheckBox* addCheckBox(QWidget* parent, const QString& text, QRect place) {
    auto* box = new QCheckBox(text, parent);
    // The desktop's sans is wider than the layout's font: a box grows towards the group box's
    // edge, where nothing else stands, rather than cut its text short.
    const int room = parent->width() - 2 - place.left();
    // In the 209 pixel group box a check box at 16 has room for 209 - 2 - 16 = 191. A text needing
    // 150 widens a 129 pixel box to 150, one needing 250 stops at 191, and a shorter text keeps
    // the 129.
    place.setWidth(std::max(place.width(), std::min(box->sizeHint().width(), room)));
    box->setGeometry(place);
    return box;
}

TColorBox* addColorBox(QWidget* parent, QRect place, TColor initial) {
    auto* box = new TColorBox(parent);
    box->setGeometry(place);
    box->SetItemHeight(16);
    box->SetSelected(initial);
    return box;
}

} // namespace

// Compares the two shapes by cross products, in 64 bits so that large pictures do not overflow.
// For 200 x 100 in a 129 x 129 box, 25800 >= 12900 makes the width the limit and gives 129 x 64,
// the half pixel cut off. A very flat picture, such as 1000 x 1, gets a height of 0, which prepare
// treats as nothing to show.
QSize FitProportionally(QSize picture, QSize box) {
    const qint64 w = picture.width();
    const qint64 h = picture.height();
    if (w <= 0 || h <= 0)
        return {0, 0};
    // Integer arithmetic, so that a square picture fills the box exactly.
    if (w * box.height() >= h * box.width())
        return {box.width(), int(h * box.width() / w)};
    return {int(w * box.height() / h), box.height()};
}

TSkinPreview::TSkinPreview(QWidget* parent) : QWidget(parent) {}

// A caller that already has the file decoded can lend its picture through loaded, which may be
// null; it is used if it holds this very path, and otherwise the file is read here. path_ is set
// last, so an exception while reading leaves the earlier image and its path together.
void TSkinPreview::LoadFromFile(const std::string& path, const TBitmap* loaded) {
    CheckPictureExtension(path);
    if (loaded && loaded->HoldsFile(path)) {
        prepare(*loaded);
    } else {
        TBitmap picture;
        picture.LoadFromFile(path);
        prepare(picture);
    }
    path_ = path;
    update();
}

void TSkinPreview::reload() {
    // Qt sends a hidden widget's resize at its first show, after the picture was prepared.
    if (path_.empty() || (preparedSize_ == size() && preparedRatio_ == devicePixelRatio()))
        return;
    // A file that no longer reads leaves the picture as it was.
    try {
        // Reading goes into a local picture, and prepare, which discards the shown image, runs
        // after it has succeeded. A failed read also leaves the recorded size and ratio alone, so
        // a later resize or a paint at a new ratio tries again.
        TBitmap picture;
        LoadPictureFromFile(picture, path_);
        prepare(picture);
    } catch (const Exception&) {
    }
}

void TSkinPreview::prepare(const TBitmap& picture) {
    shown_ = QImage();
    // Recorded before the early returns, so that an empty picture counts as prepared for this size
    // and reload does not read its file again without need.
    preparedSize_ = size();
    preparedRatio_ = devicePixelRatio();
    if (picture.Empty())
        return;
    const QSize size = FitProportionally(QSize(picture.Width(), picture.Height()), this->size());
    if (size.isEmpty())
        return;
    // The first pixel of row Height - 1 names the colour to cut out. Its alpha byte is forced to
    // 255, as is that of each pixel compared below, so that only red, green and blue decide.
    const QRgb key = picture.Pixel(0, picture.Height() - 1) | 0xFF000000u;
    // Stretched onto the device pixels by the face's own rule, so that at a device pixel
    // ratio the preview is as sharp as the screen, and straight from the picture as it is
    // kept, which is never unpacked whole for it.
    const qreal ratio = devicePixelRatio();
    // A 129 x 64 preview at a ratio of 1.5 becomes 194 x 96 device pixels, with 193.5 rounded up.
    // Setting the same ratio on the finished image makes it cover the logical size again when it
    // is drawn.
    const QSize device = size * ratio;
    QImage stretched(device, QImage::Format_RGB32);
    if (stretched.isNull())
        return;
    TCanvas(&stretched).StretchDraw({0, 0, device.width(), device.height()}, picture);
    // The stretch draws into a format without alpha; the converted copy has an alpha channel, so a
    // pixel set to 0 below is fully transparent. Just exact matches are cut: a pixel one step away
    // in one channel stays opaque.
    shown_ = stretched.convertToFormat(QImage::Format_ARGB32);
    shown_.setDevicePixelRatio(ratio);
    for (int y = 0; y < shown_.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(shown_.scanLine(y));
        for (int x = 0; x < shown_.width(); ++x)
            if ((line[x] | 0xFF000000u) == key)
                line[x] = 0;
    }
}

void TSkinPreview::paintEvent(QPaintEvent*) {
    // The dialog may have moved onto a screen of another ratio.
    if (!shown_.isNull() && preparedRatio_ != devicePixelRatio())
        reload();
    // Tested after the reload, which can itself leave no image when the file now holds an empty
    // picture.
    if (shown_.isNull())
        return;
    QPainter painter(this);
    painter.drawImage(0, 0, shown_);
}

void TSkinPreview::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    reload();
}

TForm2::TForm2(RunningClock& clock, QWidget* parent, TControlsCreation creation)
    : ModalDialog(parent, Qt::Dialog | Qt::FramelessWindowHint), clock_(clock) {
    setWindowTitle(tr("Настройки"));
    // The height is 318 + 28 = 346: the zone's combo box is 22 high and ends at 340, which leaves
    // 6 pixels below it.
    setFixedSize(352, zoneRowTop + 28);
    platform::ApplyDialogLook(*this);
    if (creation == TControlsCreation::AtCreation)
        EnsureBuilt();
}

// Creates the controls with their first values and connects the signals afterwards. In the other
// order setValue and setChecked here would run handlers that change Form1's clock.
void TForm2::BuildControls() {
    GroupBox1 = new QGroupBox(tr("Настройки программы"), this);
    GroupBox1->setGeometry(0, 0, 209, 313);
    Label1 = platform::AddLabel(GroupBox1, tr("Размер циферблата"), 8, 24);
    TrackBar1 = new QSlider(Qt::Horizontal, GroupBox1);
    // Built from the style's name, the proxy gets a base style of its own. Given the style object
    // instead, QProxyStyle would take ownership of a style that other widgets use.
    auto* thumbStyle = new ThumbLengthStyle(TrackBar1->style()->name());
    // setStyle does not take ownership, so the slider is made the parent and deletes the proxy
    // with itself.
    thumbStyle->setParent(TrackBar1);
    TrackBar1->setStyle(thumbStyle);
    TrackBar1->setGeometry(8, 40, 185, 17);
    // The range has to come before the value: a new slider runs from 0 to 99 and would cut 255
    // down to 99.
    TrackBar1->setRange(50, 600);
    TrackBar1->setValue(255);
    TrackBar1->setSingleStep(1);
    TrackBar1->setPageStep(2);
    TrackBar1->setTickPosition(QSlider::NoTicks);
    TrackBar1->setFocusPolicy(Qt::StrongFocus);
    Label6 = platform::AddLabel(GroupBox1, tr("Стрелки:"), 32, 64);
    Label3 = platform::AddLabel(GroupBox1, tr("Часовые"), 16, 80);
    ColorBox1 = addColorBox(GroupBox1, {88, 72, 105, 22}, clBlack);
    Label4 = platform::AddLabel(GroupBox1, tr("Минутные"), 16, 104);
    ColorBox2 = addColorBox(GroupBox1, {88, 96, 105, 22}, clBlack);
    Label5 = platform::AddLabel(GroupBox1, tr("Секундные"), 16, 128);
    ColorBox3 = addColorBox(GroupBox1, {88, 120, 105, 22}, clRed);
    CheckBox1 = addCheckBox(GroupBox1, tr("Показывать секунды"), {16, 152, 129, 17});
    CheckBox1->setChecked(true);
    CheckBox2 = addCheckBox(GroupBox1, tr("Можно двигать часы"), {16, 168, 129, 17});
    CheckBox3 = addCheckBox(GroupBox1, tr("Показывать поверх всех окон"), {16, 184, 177, 17});
    SpeedButton4 = addFlatButton(GroupBox1, tr("AutoRun ON"), {16, 204, 89, 22}, true);
    SpeedButton5 = addFlatButton(GroupBox1, tr("AutoRun OFF"), {104, 204, 89, 22}, true);
    Image1 = new QLabel(GroupBox1);
    Image1->setGeometry(14, 232, 69, 69);
    Image1->setScaledContents(true);
    Image1->setPixmap(QPixmap(QStringLiteral(":/velmora/Form2Image1.jpg")));
    SpeedButton3 = addFlatButton(GroupBox1, tr("По умолчанию"), {96, 232, 97, 22}, false);
    SpeedButton1 = addFlatButton(GroupBox1, tr("Принять"), {96, 256, 97, 22}, false);
    SpeedButton2 = addFlatButton(GroupBox1, tr("Отмена"), {96, 280, 97, 22}, false);

    GroupBox2 = new QGroupBox(tr("Внешний вид"), this);
    // The first box is 209 wide and this one starts at 208, so the two frames share a column of
    // pixels.
    GroupBox2->setGeometry(208, 0, 145, 313);
    Image2 = new TSkinPreview(GroupBox2);
    Image2->setGeometry(8, 16, 129, 129);
    ListBox1 = new QListWidget(GroupBox2);
    ListBox1->setGeometry(8, 152, 129, 153);
    ListBox1->setFrameShape(QFrame::NoFrame);
    ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
    // The view does not own its delegate; as its child, the delegate is deleted with it.
    ListBox1->setItemDelegate(new FixedHeightItemDelegate(13, ListBox1));
    ListBox1->setUniformItemSizes(true);

    Label7 = platform::AddLabel(this, QCoreApplication::translate("TForm2", "Часовой пояс"), 8,
                                zoneRowTop + 4);
    ComboBox1 = new QComboBox(this);
    ComboBox1->setGeometry(96, zoneRowTop, 248, 22);
    ZoneBox = new TZoneBox(ComboBox1, QCoreApplication::translate("TForm2", "Местное время"));

    // A screen reader names the controls that have no text of their own after their labels.
    TrackBar1->setAccessibleName(Label1->text());
    ColorBox1->setAccessibleName(Label6->text() + QLatin1Char(' ') + Label3->text());
    ColorBox2->setAccessibleName(Label6->text() + QLatin1Char(' ') + Label4->text());
    ColorBox3->setAccessibleName(Label6->text() + QLatin1Char(' ') + Label5->text());
    Label1->setBuddy(TrackBar1);
    Label3->setBuddy(ColorBox1);
    Label4->setBuddy(ColorBox2);
    Label5->setBuddy(ColorBox3);
    Label7->setBuddy(ComboBox1);
    ListBox1->setAccessibleName(GroupBox2->title());
    Image2->setAccessibleName(GroupBox2->title());
    ComboBox1->setAccessibleName(Label7->text());

    // Each call puts its second widget right after its first, so the chain is laid from front to
    // back; calls in another order could break links already made.
    setTabOrder(TrackBar1, ColorBox1);
    setTabOrder(ColorBox1, ColorBox2);
    setTabOrder(ColorBox2, ColorBox3);
    setTabOrder(ColorBox3, CheckBox1);
    setTabOrder(CheckBox1, CheckBox2);
    setTabOrder(CheckBox2, CheckBox3);
    setTabOrder(CheckBox3, ListBox1);
    setTabOrder(ListBox1, ComboBox1);

    // Changes by the user arrive through the signals; changes from code block them and call
    // the handler themselves, so that an error reaches the step that made the change.
    connect(TrackBar1, &QSlider::valueChanged, this,
            platform::Guard([this] { TrackBar1Change(); }));
    ColorBox1->OnChange = platform::Guard([this] { ColorBox1Change(); });
    ColorBox2->OnChange = platform::Guard([this] { ColorBox2Change(); });
    ColorBox3->OnChange = platform::Guard([this] { ColorBox3Change(); });
    connect(CheckBox1, &QCheckBox::toggled, this, platform::Guard([this] { CheckBox1Click(); }));
    connect(CheckBox2, &QCheckBox::toggled, this, platform::Guard([this] { CheckBox2Click(); }));
    connect(CheckBox3, &QCheckBox::toggled, this, platform::Guard([this] { CheckBox3Click(); }));
    // A selection, not the current row: focus entering the list moves the current row alone.
    connect(ListBox1, &QListWidget::itemSelectionChanged, this,
            platform::Guard([this] { ListBox1Click(); }));
    connect(ComboBox1, &QComboBox::currentIndexChanged, this,
            platform::Guard([this] { ComboBox1Change(); }));
    // These three have no Guard around them, unlike the handlers connected before and after: their
    // handlers hand the work to LeaveBy or Refusable.
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this,
            platform::Guard([this] { SpeedButton4Click(); }));
    connect(SpeedButton5, &QToolButton::clicked, this,
            platform::Guard([this] { SpeedButton5Click(); }));

    // The frameless dialog has no title bar to drag, so eventFilter lets the user move it by the
    // free area of the group boxes and by the preview.
    GroupBox1->installEventFilter(this);
    GroupBox2->installEventFilter(this);
    Image2->installEventFilter(this);
}

TForm2::~TForm2() {
    // The global is cleared just when it points at this dialog, so the end of one dialog does not
    // hide another that has taken its place.
    if (Form2 == this)
        Form2 = nullptr;
}

void TForm2::Opening() {
    FormShow();
}

QWidget* TForm2::FocusOnOpening() {
    return TrackBar1;
}

// The clock already wears the user's changes, so there is no pending set to drop: they are undone
// by applying clock.ini again. An error from LoadSettings passes on to the caller.
void TForm2::CancelStep() {
    LoadSettings();
}

// The scan has to come before the selection and the preview, which look names up in the fresh
// catalogue. An exception part way leaves the controls further down as they were, a state that
// ResetToDefaults allows for.
void TForm2::FormShow() {
    {
        const QSignalBlocker blocker(ListBox1);
        ListBox1->clear();
    }
    ScanSkins(clock_.Folders().SkinFolders);
    for (int i = 1; i <= SkinCount; ++i) {
        const std::string& name = SkinNames[std::size_t(i)];
        const QString text = displayName(name);
        // Insertion from the end keeps the list sorted: with "a.bmp" and "c.bmp" listed, "b.bmp"
        // starts at row 2, passes "c.bmp" and lands at row 1. A name that already comes in order
        // costs a single comparison.
        int row = ListBox1->count();
        while (row > 0 && sortsBefore(text, ListBox1->item(row - 1)->text()))
            --row;
        auto* item = new QListWidgetItem(text);
        item->setData(skinNameRole, QByteArray(name.data(), qsizetype(name.size())));
        const QSignalBlocker blocker(ListBox1);
        ListBox1->insertItem(row, item);
    }
    SelectSkin(clock_.CurrentSkin);
    // A skin that is not listed gives index 0 and so the empty path. The clock's own face is lent
    // as the second argument, which spares reading and decoding the same file twice.
    Image2->LoadFromFile(SkinPaths[std::size_t(FindSkin(clock_.CurrentSkin))],
                         &Form1->VpClock1->AnalogOptions().ClockFace());
    TVpClock* clock = Form1->VpClock1;
    SetTrackBarPosition(clock->Height());
    const TVpHandOptions& options = clock->AnalogOptions();
    ColorBox1->SetSelected(options.HourHandColor());
    ColorBox2->SetSelected(options.MinuteHandColor());
    ColorBox3->SetSelected(options.SecondHandColor());
    SetChecked(CheckBox1, clock->AnalogOptions().ShowSecondHand());
    // The box offers moving while the state records a lock, so the value is inverted here and back
    // again in CheckBox2Click.
    SetChecked(CheckBox2, !clock_.ClockLocked);
    SetChecked(CheckBox3, clock_.StayOnTop);
    SelectTimeZone(clock->TimeZone());
}

void TForm2::SetTrackBarPosition(int position) {
    // A clock 700 high puts the slider at 600, and if the slider stood elsewhere the handler then
    // shrinks the clock to 600 too. If the slider is already at the clamped value nothing runs and
    // the clock keeps its size.
    const int clamped = std::clamp(position, TrackBar1->minimum(), TrackBar1->maximum());
    if (clamped == TrackBar1->value())
        return;
    {
        const QSignalBlocker blocker(TrackBar1);
        TrackBar1->setValue(clamped);
    }
    TrackBar1Change();
}

// The handler runs after the blocker's scope has ended, and just for a real change. A caller that
// must have the clock set even when the box already agrees has to set it itself, as
// ResetToDefaults does for the second hand.
void TForm2::SetChecked(QCheckBox* box, bool checked) {
    if (box->isChecked() == checked)
        return;
    {
        const QSignalBlocker blocker(box);
        box->setChecked(checked);
    }
    if (box == CheckBox1)
        CheckBox1Click();
    else if (box == CheckBox2)
        CheckBox2Click();
    else if (box == CheckBox3)
        CheckBox3Click();
}

// Takes the first row whose stored name is equal or whose text differs at most in letter case;
// with no such row the list ends up without a selection.
void TForm2::SelectSkin(const std::string& name) {
    const QString text = displayName(name);
    int row = -1;
    for (int i = 0; i < ListBox1->count() && row < 0; ++i) {
        const QListWidgetItem* item = ListBox1->item(i);
        if (entryName(item) == name || item->text().compare(text, Qt::CaseInsensitive) == 0)
            row = i;
    }
    // Showing which skin is current must not count as choosing it: unblocked, this would run
    // ListBox1Click and load the clock's face again.
    const QSignalBlocker blocker(ListBox1);
    ListBox1->setCurrentRow(row);
    if (row < 0)
        ListBox1->clearSelection();
}

std::string TForm2::SelectedSkin() const {
    const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
    return selected.isEmpty() ? std::string() : entryName(selected.front());
}

// No handler is called after the blocked change, unlike in SetChecked: FormShow passes the zone
// that the clock already has.
void TForm2::SelectTimeZone(const QByteArray& zone) {
    const int row = ZoneBox->RowOf(zone);
    const QSignalBlocker blocker(ComboBox1);
    ZoneBox->Select(row);
}

// With no current row the data is an invalid variant and the result is empty, which SetTimeZone
// takes as the local time.
QByteArray TForm2::SelectedTimeZone() const {
    return ComboBox1->currentData(zoneIdRole).toByteArray();
}

// One value goes to both sides, which keeps the clock square once both calls are done.
void TForm2::TrackBar1Change() {
    Form1->VpClock1->SetWidth(TrackBar1->value());
    Form1->VpClock1->SetHeight(TrackBar1->value());
}

void TForm2::ColorBox1Change() {
    Form1->VpClock1->AnalogOptions().SetHourHandColor(ColorBox1->Selected());
}

void TForm2::ColorBox2Change() {
    Form1->VpClock1->AnalogOptions().SetMinuteHandColor(ColorBox2->Selected());
}

void TForm2::ColorBox3Change() {
    Form1->VpClock1->AnalogOptions().SetSecondHandColor(ColorBox3->Selected());
}

void TForm2::CheckBox1Click() {
    Form1->VpClock1->AnalogOptions().SetShowSecondHand(CheckBox1->isChecked());
}

void TForm2::CheckBox2Click() {
    clock_.ClockLocked = !CheckBox2->isChecked();
}

// The choice is kept in clock_ as well as applied to the window, because FormShow sets the box
// from clock_ and does not ask the window.
void TForm2::CheckBox3Click() {
    clock_.StayOnTop = CheckBox3->isChecked();
    Form1->SetFormStyle(clock_.StayOnTop ? fsStayOnTop : fsNormal);
}

void TForm2::ListBox1Click() {
    // Losing the selection is no choice of a skin, so the current one stays.
    if (ListBox1->selectedItems().isEmpty())
        return;
    clock_.CurrentSkin = SelectedSkin();
    const std::string& path = SkinPaths[std::size_t(FindSkin(clock_.CurrentSkin))];
    // The preview goes first: an exception from reading the file leaves before the clock's face is
    // touched.
    Image2->LoadFromFile(path);
    Form1->VpClock1->AnalogOptions().ClockFace().LoadFromFile(path);
}

void TForm2::ComboBox1Change() {
    Form1->SetTimeZone(SelectedTimeZone());
}

// Saving comes first, so that the reload applies the new values; if SaveSettings raises, the
// reload is skipped and the clock keeps the unsaved state.
void TForm2::SpeedButton1Click() {
    LeaveBy([] {
        SaveSettings();
        LoadSettings();
    });
}

void TForm2::SpeedButton2Click() {
    LeaveBy([this] { CancelStep(); });
}

void TForm2::SpeedButton3Click() {
    Refusable([this] { ResetToDefaults(); });
}

// Resets the size, the three colours and the second hand; the skin, the zone, the lock and the
// stay-on-top choice are not reset here.
void TForm2::ResetToDefaults() {
    const SettingsValues& defaults = DefaultSettings;
    SetTrackBarPosition(defaults.ClockSize);
    // After an opening that failed, the slider may already stand at the default while the
    // clock has another size, and the check box may be ticked over a hidden second hand; the
    // defaults hold all the same.
    if (Form1->VpClock1->Width() != defaults.ClockSize ||
        Form1->VpClock1->Height() != defaults.ClockSize)
        TrackBar1Change();
    ColorBox1->SetSelected(defaults.HourHandColor);
    ColorBox2->SetSelected(defaults.MinuteHandColor);
    ColorBox3->SetSelected(defaults.SecondHandColor);
    TVpHandOptions& options = Form1->VpClock1->AnalogOptions();
    // Written to the clock directly as well, so that it gets the default colours whatever the
    // colour boxes showed before.
    options.SetHourHandColor(defaults.HourHandColor);
    options.SetMinuteHandColor(defaults.MinuteHandColor);
    options.SetSecondHandColor(defaults.SecondHandColor);
    SetChecked(CheckBox1, defaults.ShowSecondHand);
    options.SetShowSecondHand(defaults.ShowSecondHand);
    // The defaults are stored at once, so a cancel after this reads them back and does not return
    // to the earlier settings.
    SaveSettings();
    LoadSettings();
}

// Takes effect at the click, without waiting for the accept button, and for the clock of this
// name.
void TForm2::SpeedButton4Click() {
    SetAutoRun(1, clock_.Name);
}

void TForm2::SpeedButton5Click() {
    SetAutoRun(0, clock_.Name);
}

// Records the grabbed point in the dialog's own coordinates, whichever widget was pressed. A press
// at 5,5 on the preview, which sits at 8,16 in a group box at 208,0, is kept as 221,21; with the
// cursor later at 1000,500 the dialog moves to 779,479.
void TForm2::GroupBox1MouseDown(QObject* sender, TMouseButton, TShiftState, int x, int y) {
    const QPoint grab = static_cast<QWidget*>(sender)->mapTo(this, QPoint(x, y));
    grabOffsetX_ = grab.x();
    grabOffsetY_ = grab.y();
    dragging_ = true;
}

void TForm2::GroupBox1MouseMove(QObject*, TShiftState, int, int) {
    if (!dragging_)
        return;
    // The screen position is used because the event's own coordinates are relative to a widget
    // that moves along with the dialog.
    const QPoint cursor = QCursor::pos();
    move(cursor.x() - grabOffsetX_, y());
    move(x(), cursor.y() - grabOffsetY_);
}

void TForm2::GroupBox1MouseUp(QObject*, TMouseButton, TShiftState, int, int) {
    dragging_ = false;
    grabOffsetX_ = 0;
    grabOffsetY_ = 0;
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove &&
        type != QEvent::MouseButtonRelease)
        return QDialog::eventFilter(watched, event);
    // The casts rely on the type test above and on the filter being installed on widgets.
    auto* mouse = static_cast<QMouseEvent*>(event);
    auto* surface = static_cast<QWidget*>(watched);
    const QPoint at = mouse->position().toPoint();
    // A press that a group box's child passed on is not on the free area.
    if (type == QEvent::MouseButtonPress && surface != Image2 && surface->childAt(at))
        return false;
    const TShiftState shift = ShiftStateOf(mouse->modifiers(), mouse->buttons());
    // An exception must not travel out through Qt's event delivery, so the handlers run inside
    // Guarded.
    platform::Guarded([&] {
        switch (type) {
        case QEvent::MouseButtonPress:
            GroupBox1MouseDown(watched, MouseButtonOf(mouse->button()), shift, at.x(), at.y());
            break;
        case QEvent::MouseMove:
            GroupBox1MouseMove(watched, shift, at.x(), at.y());
            break;
        // The test at the top has let just three types through, so this is the button's release.
        default:
            GroupBox1MouseUp(watched, MouseButtonOf(mouse->button()), shift, at.x(), at.y());
            break;
        }
    });
    mouse->accept();
    // The event ends here and does not reach the watched widget, even for a move while no drag is
    // on.
    return true;
}
