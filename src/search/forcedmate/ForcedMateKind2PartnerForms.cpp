// The kind-2 searches without register look-up that kinds 7 to 9 try first.
#include "search/forcedmate/ForcedMateFamilyFormsBody.h"

TORVALE_FFM_FORM_TABLE(2, FFMKind2PartnerForms())
