/*
 * Stores the one language setting that parser calls read, and gives each colour index its default:
 * window, text and margin colours follow the system, the others are fixed values.
 */
#include "syntax/colour_model.h"

int SourceLanguage = CFamily;

DefaultColour DefaultColourOf(int index) {
    switch (index) {
        case CLR_WHITESPACE:
        case CLR_BACKGROUND:
            return {ColourSource::SystemWindow, 0};
        case CLR_TEXT:
            return {ColourSource::SystemWindowText, 0};
        case CLR_MARGIN:
            return {ColourSource::SystemScrollBar, 0};
        case CLR_SELBACKGROUND:
            return {ColourSource::Fixed, ColourRgb(0, 0, 0)};
        case CLR_SELTEXT:
            return {ColourSource::Fixed, ColourRgb(255, 255, 255)};
        case CLR_KEYWORD:
            // ColourRgb keeps red in the lowest byte, so pure blue here is stored as 0x00FF0000,
            // not 0x000000FF.
            return {ColourSource::Fixed, ColourRgb(0, 0, 255)};
        case CLR_COMMENT:
            return {ColourSource::Fixed, ColourRgb(0, 130, 0)};
        case CLR_NUMBER:
            return {ColourSource::Fixed, ColourRgb(200, 0, 0)};
        case CLR_STRING:
            return {ColourSource::Fixed, ColourRgb(0, 0, 128)};
        case CLR_PREPROCESSOR:
            return {ColourSource::Fixed, ColourRgb(0, 0, 255)};
        default:
            return {ColourSource::Fixed, ColourRgb(0, 0, 128)};
    }
}
