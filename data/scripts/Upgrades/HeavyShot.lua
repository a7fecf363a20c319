-- Ship upgrade 0 from the ship yard: bought, it charges its price and makes the ship's balls hit harder.

local PRICE = 300

function OnBuy(self)
  if GameManager.GetMoney() < PRICE then
    return 0
  end
  GameManager.AddMoney(-PRICE)
  GameManager.UpgradeShipCannonDamage(0.15)
  return 1
end
