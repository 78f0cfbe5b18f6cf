// The identifiers of the dialogs' controls. A control's object name is its number, so the
// dialogs that make the controls and the tests that find them share these names. The radio
// buttons of the Analysis and Plot dialogs are named by AnalysisChoice and PlotStyleChoice.
#pragma once

#include <QString>

#include "frontend/records/window_record.h"

enum class ControlId : int {
    Ok = 1,
    Cancel = 2,
    // Command and Plot dialogs: the line (an edit field, a combo box with the history).
    CommandLine = 201,
    // Axis Limits.
    XMinimum = 207,
    XMaximum = 206,
    YMinimum = 209,
    YMaximum = 208,
    NormalZoom = 231,
    // Show Coordinates.
    CoordinateX = 222,
    CoordinateY = 226,
    CoordinateDx = 248,
    CoordinateDy = 246,
    CoordinateSlope = 235,
    CoordinateFreq = 237,
    LockToPlot = 228,
    // The prompt of the interpreter's questions.
    PromptQuestion = 224,
    PromptAnswer = 225,
    // Fourier.
    FourierFundamental = 251,
    FourierHarmonicsBar = 245,
    FourierHarmonics = 249,
    FourierDegreeBar = 261,
    FourierDegree = 252,
    FourierVectors = 253,
    FourierShow = 262,
    FourierCreateFile = 263,
};

inline QString control_name(ControlId id) { return QString::number(static_cast<int>(id)); }
inline QString control_name(AnalysisChoice id) { return QString::number(static_cast<int>(id)); }
inline QString control_name(PlotStyleChoice id) { return QString::number(static_cast<int>(id)); }
