#pragma once

// A node opened for writing waits for the lock of its file while another program holds it (see
// BNode). This ends every such wait of the process at once, and makes every later one give up
// without waiting (B_INTERRUPTED): for a program that is ending, for example on a SIGINT or
// SIGTERM that it reads through a signalfd, where no signal can interrupt a wait. Any thread may
// call it; a signal handler may not.
void interrupt_storage_waits();
