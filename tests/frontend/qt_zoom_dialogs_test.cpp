// The Axis Limits dialog and the coordinate box, driven through their controls by object name.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "frontend/dialogs/axis_limits_dialog.h"
#include "frontend/dialogs/control_ids.h"
#include "frontend/dialogs/coordinates_dialog.h"
#include "frontend/support/scripted_interaction.h"
#include "session.h"

// Drives two dialogs without a user. Each slot builds its own window state and dialog, works the
// controls through field() and click(), then checks three things: the dialog, the GraphWindow the
// Axis Limits dialog writes to, and the message boxes that ScriptedInteraction recorded. QtTest
// runs the private slots in the order declared here.
class ZoomDialogsTest : public QObject {
    Q_OBJECT
  private slots:
    void axisLimitsShowsTheZoomLimits();
    void axisLimitsOkValidates_data();
    void axisLimitsOkValidates();
    void normalZoomAndCancel();
    void coordinateBoxControls();
    void coordinateBoxReadOut();
    void oneCoordinateBoxAtATime();
};

namespace {

// The object name comes from control_name(), so a control is found wherever the layout puts it.
// The result is null when the dialog has no line edit of that name.
QLineEdit* field(QWidget& w, ControlId id) { return w.findChild<QLineEdit*>(control_name(id)); }
// QVERIFY2 in a helper returns from the helper alone: a missing button marks the test failed, but
// the calling slot goes on to its next line.
void click(QWidget& w, ControlId id) {
    QPushButton* b = w.findChild<QPushButton*>(control_name(id));
    QVERIFY2(b, qPrintable(control_name(id)));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Limits chosen for how they print, not as a usable range: x runs down from 1 to 0.005, which OK
// would refuse on a linear grid. The zoomed flag is left for the caller to set.
GraphWindow zoomed_window() {
    GraphWindow g;
    g.zoom_xlow = 1;
    g.zoom_xhigh = 5e-3;
    g.zoom_ylow = -3;
    g.zoom_yhigh = 12345.678;
    return g;
}

}  // namespace

void ZoomDialogsTest::axisLimitsShowsTheZoomLimits() {
    ScriptedInteraction ui;
    GraphWindow g = zoomed_window();
    Session session;
    AxisLimitsDialog d(nullptr, session, ui, g, GridType::Linear);
    QCOMPARE(d.objectName(), QStringLiteral("AxisLimitsBox"));
    const ControlId ids[] = {ControlId::XMinimum, ControlId::XMaximum, ControlId::YMinimum,
                             ControlId::YMaximum};
    const char* labels[] = {"X Minimum:", "X Maximum:", "Y Minimum:", "Y Maxmum:"};
    // One digit before the point and three after, so 12345.678 is rounded to 1.235e+04.
    const char* texts[] = {"1.000e+00", "5.000e-03", "-3.000e+00", "1.235e+04"};
    for (int i = 0; i < 4; i++) {
        QLineEdit* f = field(d, ids[i]);
        QVERIFY2(f, qPrintable(control_name(ids[i])));
        QCOMPARE(f->text(), QString(texts[i]));
        QCOMPARE(f->maxLength(), 31);
        // The label is looked up by its buddy, which ties the text to its field; a label without a
        // buddy leaves this false and fails the row.
        bool labelled = false;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy() == f) labelled = l->text() == labels[i];
        QVERIFY2(labelled, labels[i]);
    }
    QCOMPARE(d.findChild<QPushButton*>(control_name(ControlId::Ok))->text(), QStringLiteral("OK"));
    QCOMPARE(d.findChild<QPushButton*>(control_name(ControlId::Cancel))->text(),
             QStringLiteral("Cancel"));
    QCOMPARE(d.findChild<QPushButton*>(control_name(ControlId::NormalZoom))->text(),
             QStringLiteral("Normal Zoom"));
}

// Rows for axisLimitsOkValidates, which QtTest pairs with this slot by the _data suffix. The four
// texts are in the order x low, x high, y low, y high, and focus is an index into that same order.
void ZoomDialogsTest::axisLimitsOkValidates_data() {
    QTest::addColumn<int>("grid");
    QTest::addColumn<QStringList>("fields");  // 207, 206, 209, 208
    QTest::addColumn<bool>("closes");
    QTest::addColumn<double>("xlow");  // when it closes
    QTest::addColumn<QString>("box");  // the box shown, empty for none
    QTest::addColumn<int>("focus");    // the field that has the focus after a refusal, or -1
    // Grids travel as int, which the data table holds without any type registration, and are cast
    // back to GridType in the test.
    const int lin = int(GridType::Linear), xlog = int(GridType::XLog), ylog = int(GridType::YLog);
    const QString invalid = QStringLiteral("Invalid Parameters");
    QTest::newRow("increasing") << lin << QStringList{"0", "2e-3", "-1", "1"} << true << 0.0
                                << QString() << -1;
    // Numbers as the command language reads them (the field once read "100u" as 100).
    QTest::newRow("suffixes") << lin << QStringList{"100u", "1k", "-1V", "10meg"} << true << 100e-6
                              << QString() << -1;
    QTest::newRow("x decreasing") << lin << QStringList{"2", "1", "-1", "1"} << false << 0.0
                                  << invalid << -1;
    // Equal limits are refused like decreasing ones: y from 1 to 1 has no extent.
    QTest::newRow("y equal") << lin << QStringList{"0", "1", "1", "1"} << false << 0.0 << invalid
                             << -1;
    // An empty field or one that is no number is refused by name (once silently, or as 0).
    QTest::newRow("empty field") << lin << QStringList{"0", "1", "", "1"} << false << 0.0
                                 << QStringLiteral("Y Minimum: enter a number.") << 2;
    QTest::newRow("no number") << lin << QStringList{"abc", "1", "0", "1"} << false << 0.0
                               << QStringLiteral("X Minimum: \"abc\" is not a number.") << 0;
    // A low limit of 0 passes on the linear grid in the first row; here the x axis is logarithmic
    // and 0 has no logarithm.
    QTest::newRow("xlog at 0") << xlog << QStringList{"0", "10", "-1", "1"} << false << 0.0
                               << invalid << -1;
    // The y range still starts at -1, so the test for positive limits must look at the logarithmic
    // axis alone.
    QTest::newRow("xlog above 0") << xlog << QStringList{"1e-9", "10", "-1", "1"} << true << 1e-9
                                  << QString() << -1;
    QTest::newRow("ylog below 0") << ylog << QStringList{"-5", "10", "-1", "1"} << false << 0.0
                                  << invalid << -1;
}

void ZoomDialogsTest::axisLimitsOkValidates() {
    QFETCH(int, grid);
    QFETCH(QStringList, fields);
    QFETCH(bool, closes);
    QFETCH(double, xlow);
    QFETCH(QString, box);
    QFETCH(int, focus);
    ScriptedInteraction ui;
    Session session;
    GraphWindow g = zoomed_window();
    // Set beforehand so that a refusal can be seen to clear it: with false here, the check after
    // the click could not tell a cleared flag from an untouched one.
    g.zoomed = true;
    AxisLimitsDialog d(nullptr, session, ui, g, GridType(grid));
    QSignalSpy changed(&d, &AxisLimitsDialog::zoomChanged);
    d.show();
    const ControlId ids[] = {ControlId::XMinimum, ControlId::XMaximum, ControlId::YMinimum,
                             ControlId::YMaximum};
    for (int i = 0; i < 4; i++) {
        // The constructor has filled the field and typed keys are added to its text, so it is
        // emptied first.
        field(d, ids[i])->clear();
        QTest::keyClicks(field(d, ids[i]), fields[i]);
    }
    click(d, ControlId::Ok);
    QCOMPARE(d.isVisible(), !closes);
    // The flag follows the outcome in both directions: a refused OK leaves the dialog open and the
    // window marked as not zoomed.
    QCOMPARE(g.zoomed, closes);
    QCOMPARE(changed.count(), closes ? 1 : 0);
    if (closes) {
        QCOMPARE(d.result(), int(QDialog::Accepted));
        // QCOMPARE allows doubles a small relative difference, so 100u need not match 100e-6 to
        // the last bit, while an expected 0 must be met exactly.
        QCOMPARE(g.zoom_xlow, xlow);
    }
    // Compares the whole list, so a second box after the expected one would fail the row too.
    QCOMPARE(ui.box_texts(), box.isEmpty() ? QStringList() : QStringList{box});
    if (!box.isEmpty()) {
        QCOMPARE(ui.boxes[0].icon, BoxIcon::Error);
        QCOMPARE(ui.boxes[0].title, QStringLiteral("Axis Limit Error"));
        QCOMPARE(ui.boxes[0].parent, &d);
    }
    // focusWidget() is the dialog's own record of its focused child, so the check does not depend
    // on the window system having made the window active.
    if (focus >= 0) QCOMPARE(d.focusWidget(), field(d, ids[focus]));
}

// The three ways out share one GraphWindow and one ui, so each part starts from what the part
// before left behind: both cancelled dialogs must leave the zoom set for Normal Zoom to clear it
// at the end.
void ZoomDialogsTest::normalZoomAndCancel() {
    ScriptedInteraction ui;
    GraphWindow g = zoomed_window();
    g.zoomed = true;
    {
        // Declared before the dialog that is given it, and therefore destroyed after it.
        Session session;
        AxisLimitsDialog d(nullptr, session, ui, g, GridType::Linear);
        QSignalSpy changed(&d, &AxisLimitsDialog::zoomChanged);
        d.show();
        // A valid new limit that is never confirmed: after Cancel the window must still hold 1,
        // and no zoomChanged may have been sent.
        field(d, ControlId::XMinimum)->setText("0.5");
        click(d, ControlId::Cancel);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(g.zoomed);
        QCOMPARE(g.zoom_xlow, 1.0);
        QCOMPARE(changed.count(), 0);
    }
    {
        // An OK refused for its limits, then Cancel: the zoom is the one the box opened with.
        Session session;
        // The logarithmic grid makes the 0 typed below a refusal for its value rather than for its
        // syntax.
        AxisLimitsDialog d(nullptr, session, ui, g, GridType::XLog);
        d.show();
        field(d, ControlId::XMinimum)->setText("0");
        click(d, ControlId::Ok);
        QCOMPARE(ui.box_texts(), QStringList{"Invalid Parameters"});
        // The refusal has already changed the window, so Cancel has something to put back and
        // cannot simply close.
        QVERIFY(!g.zoomed);
        click(d, ControlId::Cancel);
        QVERIFY(!d.isVisible());
        QVERIFY(g.zoomed);
        QCOMPARE(g.zoom_xlow, 1.0);
        QCOMPARE(g.zoom_xhigh, 5e-3);
        QCOMPARE(g.zoom_ylow, -3.0);
        QCOMPARE(g.zoom_yhigh, 12345.678);
        // Forgets the refusal's box, so that the empty list checked at the end speaks for Normal
        // Zoom alone.
        ui.clear_shown();
    }
    Session session;
    AxisLimitsDialog d(nullptr, session, ui, g, GridType::Linear);
    QSignalSpy changed(&d, &AxisLimitsDialog::zoomChanged);
    d.show();
    click(d, ControlId::NormalZoom);
    QVERIFY(!d.isVisible());
    // Normal Zoom closes with a result code of its own, by which a caller can tell it from OK and
    // Cancel.
    QCOMPARE(d.result(), AxisLimitsDialog::kNormalZoom);
    QVERIFY(!g.zoomed);
    QCOMPARE(changed.count(), 1);
    QVERIFY(ui.boxes.empty());
}

void ZoomDialogsTest::coordinateBoxControls() {
    CoordinatesDialog d(nullptr);
    // The dialog lives on the stack, so Qt must not delete it when it closes.
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(d.objectName(), QStringLiteral("ShowCoordinatesBox"));
    QVERIFY(!d.isModal());
    const std::pair<ControlId, const char*> rows[] = {
        {ControlId::CoordinateX, "X"},         {ControlId::CoordinateY, "Y"},
        {ControlId::CoordinateDx, "dX"},       {ControlId::CoordinateDy, "dY"},
        {ControlId::CoordinateSlope, "Slope"}, {ControlId::CoordinateFreq, "Freq"}};
    for (const auto& [id, label] : rows) {
        QLineEdit* f = field(d, id);
        QVERIFY2(f, label);
        bool labelled = false;
        for (QLabel* l : d.findChildren<QLabel*>())
            if (l->buddy() == f) labelled = l->text() == label;
        QVERIFY2(labelled, label);
    }
    // Found by type as well as name: a push button under the same name would give null here.
    auto* lock = d.findChild<QCheckBox*>(control_name(ControlId::LockToPlot));
    QVERIFY(lock);
    QCOMPARE(lock->text(), QStringLiteral("Lock to plot"));
    // Offered, and off until the user ticks it.
    QVERIFY(lock->isEnabled());
    QVERIFY(!lock->isChecked());
    QCOMPARE(d.findChild<QPushButton*>(control_name(ControlId::Cancel))->text(),
             QStringLiteral("Cancel"));
}

void ZoomDialogsTest::coordinateBoxReadOut() {
    CoordinatesDialog d(nullptr);
    d.setAttribute(Qt::WA_DeleteOnClose, false);
    ReadoutState state;
    // Makes the next press a starting point: it fills X and Y and leaves the differences empty.
    state.first_click = true;  // as after the Command dialog
    d.show_press(state, {1, 2});
    QCOMPARE(field(d, ControlId::CoordinateX)->text(), QStringLiteral("1.000000e+00"));
    QCOMPARE(field(d, ControlId::CoordinateY)->text(), QStringLiteral("2.000000e+00"));
    QCOMPARE(field(d, ControlId::CoordinateDx)->text(), QString());
    // From (1, 2) to (3, 6): dX = 2, dY = 4, slope = 4 / 2 = 2 and frequency = 1 / 2 = 0.5.
    d.show_press(state, {3, 6});
    QCOMPARE(field(d, ControlId::CoordinateDx)->text(), QStringLiteral("2.000000e+00"));
    QCOMPARE(field(d, ControlId::CoordinateDy)->text(), QStringLiteral("4.000000e+00"));
    QCOMPARE(field(d, ControlId::CoordinateSlope)->text(), QStringLiteral("2.000000e+00"));
    QCOMPARE(field(d, ControlId::CoordinateFreq)->text(), QStringLiteral("5.000000e-01"));
    // A move shows the point and leaves the differences.
    d.show_move({4.5, -1});
    QCOMPARE(field(d, ControlId::CoordinateX)->text(), QStringLiteral("4.500000e+00"));
    QCOMPARE(field(d, ControlId::CoordinateY)->text(), QStringLiteral("-1.000000e+00"));
    // Still the 2 between the two presses; measured from (3, 6) to the moved point it would be
    // 1.5.
    QCOMPARE(field(d, ControlId::CoordinateDx)->text(), QStringLiteral("2.000000e+00"));
    // A press at the same x keeps the differences shown before.
    d.show_press(state, {3, 9});
    QCOMPARE(field(d, ControlId::CoordinateY)->text(), QStringLiteral("9.000000e+00"));
    // From (3, 6) to (3, 9) dY would be 3, but dX would be 0 and leave slope and frequency without
    // a value, so the earlier set stays together.
    QCOMPARE(field(d, ControlId::CoordinateDy)->text(), QStringLiteral("4.000000e+00"));
}

void ZoomDialogsTest::oneCoordinateBoxAtATime() {
    ScriptedInteraction ui;
    QWidget main_window;
    // A QPointer turns null by itself when its dialog is destroyed; it is passed to each opening
    // and shows whether a box still exists.
    QPointer<CoordinatesDialog> box;
    CoordinatesDialog* first = open_coordinates_box(&main_window, ui, box);
    QVERIFY(first && first->isVisible());
    QVERIFY(!first->isModal());
    QVERIFY(ui.boxes.empty());
    // The second request gives back the same dialog and reports a warning instead of making
    // another.
    QCOMPARE(open_coordinates_box(&main_window, ui, box), first);
    QCOMPARE(ui.box_texts(), QStringList{"The X/Y Cursor Dialog Box Exists."});
    QCOMPARE(ui.boxes[0].icon, BoxIcon::Warning);
    // Cancel closes it for good; the next opening makes a new one.
    click(*first, ControlId::Cancel);
    // The deletion on close waits for the event loop, which QTRY_VERIFY keeps running while it
    // polls. From here on first points to a destroyed object and must not be used.
    QTRY_VERIFY(!box);
    CoordinatesDialog* second = open_coordinates_box(&main_window, ui, box);
    QVERIFY(second && second->isVisible());
    // Still the one warning from before: opening after a close adds none.
    QCOMPARE(ui.boxes.size(), size_t(1));
}

// Supplies main() with a QApplication, which widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file.
QTEST_MAIN(ZoomDialogsTest)
#include "qt_zoom_dialogs_test.moc"
