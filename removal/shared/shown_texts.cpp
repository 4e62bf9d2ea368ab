/*
 * Defines the single shown-text table; being zero-initialized, every text starts as English.
 */
#include "removal/shared/shown_texts.h"

ShownTexts g_shownTexts;
