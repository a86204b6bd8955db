// The master-data area; its windows register here as they are built.
