// The own header of the room platform/db in the small tree the room check's
// tests read: no other room includes it.
#pragma once
