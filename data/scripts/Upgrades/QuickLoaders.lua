-- Ship upgrade 5 from the ship yard: bought, it charges its price and makes the ship's cannons load faster.

local PRICE = 350

function OnBuy(self)
  if GameManager.GetMoney() < PRICE then
    return 0
  end
  GameManager.AddMoney(-PRICE)
  GameManager.UpgradeShipCannonLoadingTime(0.1)
  return 1
end
