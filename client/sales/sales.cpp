// The sales and accounts area; its windows register here as they are built.
