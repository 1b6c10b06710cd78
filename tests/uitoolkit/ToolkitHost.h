#pragma once

// Runs the host's events and the posted messages until both are quiet.
void DrainToolkitMessages();
