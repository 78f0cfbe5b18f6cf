/*
 * Turns an extended error code into the text to show by searching a constant table, with the
 * cancel code answered before the search and a fixed text for codes the table lacks.
 */
#include "frontend/dialogs/common_dialog_error.h"

namespace {

struct ErrorText {
    unsigned code;
    // Points at a string literal, so it needs no freeing; it is read as Latin-1, which limits new
    // texts to that character set.
    const char* text;
};

// clang-format off
constexpr ErrorText kErrorTexts[] = {
    {65535, "Creation of CD failed on call to DialogBox()"},
    {1,     "Invalid structure size passed to CD"},
    {2,     "Failure initializing CD.  Possibly\n\r do to insufficient memory."},
    {3,     "Failure finding custom template for CD"},
    {4,     "Instance handle not passed to CD"},
    {5,     "Failure loading specified string"},
    {6,     "Failure finding specified resource"},
    {7,     "Failure loading specified resource"},
    {8,     "Failure locking specified resource"},
    {9,     "Failure allocating memory for internal CD structure"},
    {10,    "Failure locking memory for internal CD structure"},
    {11,    "No hook function passed to CD but ENABLEHOOK\n\r was passed as a flag"},
    {4097,  "Failure setting up resources for CD"},
    {4098,  "Failure parsing strings in [devices]\n\rsection of WIN.INI"},
    {4099,  "PD_RETURNDEFAULT flag was set but either the \n\rhDevMode or hDevNames field was nonzero"},
    {4100,  "Failure loading the printers device driver"},
    {4101,  "The printer driver failed to initialize a DEVMODE data structure"},
    {4102,  "Print CD failed during initialization"},
    {4103,  "No printer device drivers were found"},
    {4104,  "No default printer was found"},
    {4105,  "Data in DEVMODE contradicts data in DEVNAMES"},
    {4106,  "Failure creating an IC"},
    {4107,  "Printer not found"},
    {8193,  "No fonts exist"},
    {12289, "Failure subclassing during initialization of CD"},
    {12290, "Invalide filename passed to FileOpen or FileSave"},
    {12291, "Buffer passed to CD too small to accomodate string"},
};
// clang-format on

}  // namespace

QString common_dialog_error_text(unsigned code) {
    // The table has no row for 0, so without this test a cancelled dialog would be reported as
    // "Unknown error.".
    if (code == kDialogCancelled) return QString();
    // Codes are compared for equality and the first match wins, so the order of rows does not
    // matter while each code stands once. 4106 gives "Failure creating an IC"; 12 matches no row
    // and reaches the last line.
    for (const ErrorText& e : kErrorTexts)
        if (e.code == code) return QString::fromLatin1(e.text);
    return QStringLiteral("Unknown error.");
}
