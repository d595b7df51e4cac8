#pragma once
// The game's own members of the run report: the start-up stages, the menus
// visited and the profile's main fields.
void AddReportMembers();
