// The forms of kind 7 that only its own recursion and workers enter.
#include "search/forcedmate/ForcedMateFamilyFormsBody.h"

TORVALE_FFM_FORM_TABLE(7, FFMFamilyFormsOfKind(7))
