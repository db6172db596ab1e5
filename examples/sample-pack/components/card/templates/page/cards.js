document.querySelectorAll(".rounded-lg").forEach((card) => card.classList.add("card-shadow"));
