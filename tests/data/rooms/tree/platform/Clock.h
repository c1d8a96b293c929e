// A header of the room platform in the small tree the room check's tests read.
#pragma once
