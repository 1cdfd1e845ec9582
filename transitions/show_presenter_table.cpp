/*
 * Gathers the four presenter functions into one table of pointers.
 */
#include "transitions/presenters.h"

namespace transitions {

ShowPresenters ShowPresenterTable() { return ShowPresenters{&PresentFitting, &PresentTaller, &PresentWider, &PresentLarger}; }

}  // namespace transitions
