#pragma once
// Command identifiers of the main window: menu items, buttons, dialogs and the internal
// commands of the design cycle. Settings chosen by a menu item or radio button are stored
// as that item's identifier (see the enumerations of design_document.h).

enum CommandId : int {
    CmdFileNew = 1,
    CmdFileSave = 3,
    CmdFileSaveAs = 4,
    CmdFileExit = 5,
    CmdCompute = 6,  // COMPUTE button, Enter key, and the design pass itself
    CmdYZoomIn = 7,
    CmdYZoomOut = 8,
    CmdYUp = 9,
    CmdYDown = 10,
    CmdYDefault = 11,
    CmdXZoomIn = 12,
    CmdXZoomOut = 13,
    CmdXLeft = 14,
    CmdXRight = 15,
    CmdXDefault = 16,
    CmdXScale = 17,
    CmdYScale = 18,
    CmdAutoCompute = 20,
    CmdAutoEstimate = 21,  // Auto-ncoeff / Auto-order
    CmdUsersManual = 22,
    CmdTutorial = 23,
    CmdAbout = 24,
    CmdLowPass = 26,
    CmdHighPass = 27,
    CmdBandPass = 28,
    CmdBandStop = 29,
    CmdOtherClass = 30,
    CmdSpecs = 32,
    CmdRefreshBandDialog = 33,
    CmdFixedScaling = 34,
    CmdFrequencyUnits = 40,  // X axis dialog confirmed
    CmdMagnitudeUnits = 41,  // Y axis dialog confirmed
    CmdSizeBoxNotify = 55,
    CmdEstimate = 56,  // NCOEFF / ORDER button, and every automatic estimate
    CmdApplyBand = 57,
    CmdStartupReset = 60,
    CmdCoeffs = 65,
    CmdBuildListing = 71,
    CmdResponse = 72,
    CmdPlotResolution = 75,
    CmdNgrid = 76,      // Tapsmith; Polesmith's Show phase has this id
    CmdShowPhase = 77,  // Tapsmith
    CmdQuantize = 83,
    CmdPrecisionIeee64 = 85,
    CmdPrecisionIeee32 = 86,
    CmdPrecisionFixed32 = 87,
    CmdPrecisionFixed16 = 88,
    CmdPrecisionFixed8 = 89,
    CmdPrecisionOther = 90,
    CmdUniformPolesmith = 95,
    CmdWorstDeviation = 97,
    CmdTargetCCompiler = 100,  // Output preferences: the target buttons ...
    CmdTargetMatlab = 101,
    CmdTargetOther = 102,
    CmdOutputFormat = 103,
    CmdUnityGain = 105,  // Fixed point scaling buttons
    CmdFullScale = 106,
    CmdDoubleFloat = 107,  // ... and the number format buttons
    CmdSingleFloat = 108,
    CmdFirstBandPass = 110,  // Other class: the first band's kind
    CmdFirstBandStop = 111,
    CmdUniformTapsmith = 112,
    CmdElliptic = 115,
    CmdButterworth = 116,
    CmdChebyshev = 117,
    CmdLiveDesign = 210,           // Preferences > Live design
    CmdOpenDesign = 220,           // File > Open design...
    CmdSaveDesignAs = 221,         // File > Save design as...
    CmdDirectForm = 240,           // Preferences: the structure of Polesmith's designs ...
    CmdSecondOrderSections = 241,  // ... direct form or cascaded second-order sections
};
