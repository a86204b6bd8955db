// The administration area; its windows register here as they are built.
