#pragma once
// Ground and naval units, the missile and the gun round, as templates (names in
// FighterModels.h). Called by RegisterFighterTemplates.
void RegisterUnitTemplates();
