@start "" "%~dp0Carsetta.exe" /restore-stock
